# Real-window tests of the controls' own classes (no plug-in bundle): a JUCE window on an X server,
# driven by the server's own mouse events. Each test runs on an X server of its own
# (tests/support/with-xvfb.sh); without Xvfb the tests skip (they need a DISPLAY). The classes are built here against the hosting library's JUCE,
# whose message loop can be run for a while from a test, which the plug-in's own build cannot.

find_package(X11 REQUIRED)
find_program(KELVO_XVFB Xvfb)

file(GLOB KELVO_CONTROL_WINDOW_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/controls-window/*.cpp")
add_executable(kelvo_control_window_tests ${KELVO_CONTROL_WINDOW_TEST_SOURCES}
                                          "${PROJECT_SOURCE_DIR}/tests/window/WindowTestMain.cpp"
                                          "${PROJECT_SOURCE_DIR}/tests/window/XScreen.cpp"
                                          "${PROJECT_SOURCE_DIR}/source/controls/Tooltips.cpp")
target_link_libraries(kelvo_control_window_tests PRIVATE kelvo_hosting GTest::gtest X11::X11 X11::Xtst)
target_include_directories(kelvo_control_window_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests"
                                                              "${PROJECT_SOURCE_DIR}/source")
kelvo_enable_warnings(kelvo_control_window_tests)

if(KELVO_XVFB)
    set_target_properties(kelvo_control_window_tests PROPERTIES
        CROSSCOMPILING_EMULATOR "sh;${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh;1280x1024x24")
endif()
gtest_discover_tests(kelvo_control_window_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
