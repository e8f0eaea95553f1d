# Third-party packages, all from the system's package manager.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(msgpack CONFIG REQUIRED)

# Debian's JUCE decodes images and compresses with the system's libraries instead of the
# copies JUCE bundles; executables that link JUCE modules from a static library need them named.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
add_library(kelvo_juce_system_libs INTERFACE)
target_link_libraries(kelvo_juce_system_libs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)

# The C++ interface of msgpack-c is header-only; Boost is not wanted.
add_library(kelvo_msgpack INTERFACE)
target_link_libraries(kelvo_msgpack INTERFACE msgpackc-cxx)
target_compile_definitions(kelvo_msgpack INTERFACE MSGPACK_NO_BOOST=1)

if(KELVO_BUILD_TESTS)
    find_package(GTest CONFIG REQUIRED)
    include(GoogleTest)
endif()

if(KELVO_BUILD_BENCHMARKS)
    find_package(benchmark CONFIG REQUIRED)
endif()

# Compile definitions every JUCE target of the project needs with Debian's JUCE.
set(KELVO_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
