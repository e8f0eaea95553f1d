# Real-window tests: the built plug-in's editor in top-level windows on an X server, driven by the
# server's own mouse events and photographed. Each test runs on an X server of its own
# (tests/support/with-xvfb.sh); without Xvfb the tests skip (they need a DISPLAY).

find_package(X11 REQUIRED)
find_program(KELVO_XVFB Xvfb)

# Registers each gtest case of a test program that needs a display, run on its own X server.
function(kelvo_discover_display_tests target)
    target_link_libraries(${target} PRIVATE GTest::gtest X11::X11)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    kelvo_enable_warnings(${target})
    if(KELVO_XVFB)
        set_target_properties(${target} PROPERTIES
            CROSSCOMPILING_EMULATOR "sh;${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh;2560x1600x24")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

file(GLOB KELVO_WINDOW_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/window/*.cpp")
add_executable(kelvo_window_tests ${KELVO_WINDOW_TEST_SOURCES} "${PROJECT_SOURCE_DIR}/tools/render/HostedParameters.cpp")
target_link_libraries(kelvo_window_tests PRIVATE kelvo_hosting X11::Xtst)
target_include_directories(kelvo_window_tests PRIVATE "${PROJECT_SOURCE_DIR}/tools" "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(kelvo_window_tests PRIVATE
    KELVO_VST3_BUNDLE="${KELVO_VST3_BUNDLE}"
    KELVO_LV2_BUNDLE="${KELVO_LV2_BUNDLE}"
    KELVO_STANDALONE_APP="$<TARGET_FILE:Kelvo_Standalone>"
    KELVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(kelvo_window_tests Kelvo_VST3 Kelvo_Standalone)
kelvo_discover_display_tests(kelvo_window_tests)

# The editor's own behaviour, driven in process on a real processor (tests/editor). Windows that
# the editor opens (the preset windows) and keyboard focus need the X server as well.
file(GLOB KELVO_EDITOR_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/editor/*.cpp")
add_executable(kelvo_editor_tests ${KELVO_EDITOR_TEST_SOURCES} "${PROJECT_SOURCE_DIR}/tests/window/WindowTestMain.cpp")
target_link_libraries(kelvo_editor_tests PRIVATE kelvo_shared_code)
kelvo_discover_display_tests(kelvo_editor_tests)
