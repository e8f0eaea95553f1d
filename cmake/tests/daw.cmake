# kelvo_daw_tests runs the built bundles in a real DAW, Debian's Ardour 7, headless. Its tests run
# alone: Ardour's dummy audio engine runs in real time, and a machine busy with other tests can
# starve it.
# Not in sanitizer builds: Ardour loads the bundles into its own, uninstrumented process.
if(KELVO_SANITIZE)
    return()
endif()

add_executable(kelvo_daw_tests "${PROJECT_SOURCE_DIR}/tests/daw/ArdourSessionTests.cpp"
                               "${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp"
                               "${PROJECT_SOURCE_DIR}/tools/render/HostedParameters.cpp")
target_link_libraries(kelvo_daw_tests PRIVATE kelvo_hosting GTest::gtest)
target_include_directories(kelvo_daw_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools"
                                                   "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(kelvo_daw_tests PRIVATE
    KELVO_VST3_BUNDLE="${KELVO_VST3_BUNDLE}"
    KELVO_LV2_BUNDLE="${KELVO_LV2_BUNDLE}"
    KELVO_LV2_URI="${KELVO_LV2_URI}")
add_dependencies(kelvo_daw_tests Kelvo_VST3 Kelvo_LV2)
kelvo_enable_warnings(kelvo_daw_tests)
gtest_discover_tests(kelvo_daw_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
