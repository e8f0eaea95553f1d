# Compiler settings shared by every target of the project.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(KELVO_CCACHE ccache)
if(KELVO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${KELVO_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KELVO_CCACHE}")
endif()

# Warnings for the project's own sources only: JUCE's module sources are compiled
# inside the same targets and are not ours to clean.
function(kelvo_enable_warnings target)
    # The VST3 SDK's own headers are not ours either; reached as system headers they stay quiet.
    target_include_directories(${target} SYSTEM PRIVATE
                               "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "${PROJECT_SOURCE_DIR}/(source|tests|tools|benchmarks)/")
            set_property(SOURCE "${source}" TARGET_DIRECTORY ${target}
                         APPEND PROPERTY COMPILE_OPTIONS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wunused)
        endif()
    endforeach()
endfunction()
