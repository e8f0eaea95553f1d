# Test suites, run by CTest. Each gtest case becomes a CTest test.
#   kelvo_unit_tests: drives the plug-in's classes directly.
#   kelvo_host_tests: loads the built bundles through JUCE's hosting, as a DAW does.

file(GLOB KELVO_UNIT_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/unit/*.cpp")
add_executable(kelvo_unit_tests ${KELVO_UNIT_TEST_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp")
target_link_libraries(kelvo_unit_tests PRIVATE kelvo_shared_code kelvo_msgpack GTest::gtest GTest::gmock)
target_include_directories(kelvo_unit_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
kelvo_enable_warnings(kelvo_unit_tests)
gtest_discover_tests(kelvo_unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

file(GLOB KELVO_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/host/*.cpp")
add_executable(kelvo_host_tests ${KELVO_HOST_TEST_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp"
                                "${PROJECT_SOURCE_DIR}/tools/render/HostedParameters.cpp")
target_link_libraries(kelvo_host_tests PRIVATE kelvo_hosting kelvo_msgpack GTest::gtest GTest::gmock)
target_include_directories(kelvo_host_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools"
                                                    "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(kelvo_host_tests PRIVATE
    KELVO_VST3_BUNDLE="${KELVO_VST3_BUNDLE}"
    KELVO_LV2_BUNDLE="${KELVO_LV2_BUNDLE}"
    KELVO_LV2_URI="${KELVO_LV2_URI}"
    KELVO_RENDER_TOOL="$<TARGET_FILE:kelvo_render>")
add_dependencies(kelvo_host_tests Kelvo_VST3 Kelvo_LV2 kelvo_render)
kelvo_enable_warnings(kelvo_host_tests)
gtest_discover_tests(kelvo_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

file(GLOB KELVO_EXTRA_TEST_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/tests/*.cmake")
foreach(test_file IN LISTS KELVO_EXTRA_TEST_FILES)
    include("${test_file}")
endforeach()
