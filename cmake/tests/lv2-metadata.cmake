# kelvo_lv2_metadata_tests reads the built LV2 bundle through the system's lilv, as LV2 hosts do.
# It links nothing of JUCE, whose LV2 hosting compiles a lilv of its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KELVO_LILV REQUIRED IMPORTED_TARGET lilv-0)

add_executable(kelvo_lv2_metadata_tests "${PROJECT_SOURCE_DIR}/tests/lv2/Lv2MetadataTests.cpp")
target_link_libraries(kelvo_lv2_metadata_tests PRIVATE PkgConfig::KELVO_LILV GTest::gtest GTest::gtest_main)
target_include_directories(kelvo_lv2_metadata_tests PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(kelvo_lv2_metadata_tests PRIVATE
    KELVO_LV2_BUNDLE="${KELVO_LV2_BUNDLE}"
    KELVO_LV2_URI="${KELVO_LV2_URI}"
    KELVO_FACTORY_PRESETS="${PROJECT_SOURCE_DIR}/resources/presets")
add_dependencies(kelvo_lv2_metadata_tests Kelvo_LV2)
kelvo_enable_warnings(kelvo_lv2_metadata_tests)
gtest_discover_tests(kelvo_lv2_metadata_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
