# Sanitizer and fuzzing builds, each in a build directory of its own (clang only):
#   -DKELVO_SANITIZE=address   AddressSanitizer and UndefinedBehaviorSanitizer, plus the fuzz targets
#   -DKELVO_SANITIZE=thread    ThreadSanitizer
# Every report stops the program with a failure; reports inside JUCE that are not ours are listed,
# with their reasons, in tests/sanitizers/.

set(KELVO_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (ASan+UBSan) or thread (TSan)")
set_property(CACHE KELVO_SANITIZE PROPERTY STRINGS "" address thread)

set(KELVO_FUZZ_TARGETS OFF)

if(KELVO_SANITIZE STREQUAL "")
    function(kelvo_apply_sanitizers)
    endfunction()
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELVO_SANITIZE needs clang (configure with CC=clang-14 CXX=clang++-14)")
endif()

# Lean instrumented code: optimised enough to run the suite quickly, with line tables for the reports.
foreach(language C CXX)
    set(CMAKE_${language}_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
endforeach()
add_compile_options(-fno-omit-frame-pointer)

# The runtime folder of the compiler, for the shared sanitizer runtimes.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-file-name=libclang_rt.asan-x86_64.so
                OUTPUT_VARIABLE KELVO_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(KELVO_SANITIZER_RUNTIME_DIR "${KELVO_SANITIZER_RUNTIME}" DIRECTORY)

set(KELVO_SANITIZER_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/tests/sanitizers")

if(KELVO_SANITIZE STREQUAL "address")
    # UBSan stays recoverable, as only a recoverable report can be suppressed; its halt_on_error
    # option (tests/sanitizers/SanitizerOptions.cpp) stops the program at the first report all the same.
    set(flags -fsanitize=address,undefined)
    add_compile_options(${flags} -fsanitize=fuzzer-no-link)
    add_link_options(${flags})
    set(KELVO_FUZZ_TARGETS ON)
elseif(KELVO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
else()
    message(FATAL_ERROR "KELVO_SANITIZE must be address or thread, not '${KELVO_SANITIZE}'")
endif()

# The runtime options and suppressions are compiled into every executable, so that a test or tool
# run by hand reports exactly as under CTest.
add_library(kelvo_sanitizer_options OBJECT "${KELVO_SANITIZER_SUPPRESSIONS}/SanitizerOptions.cpp")
target_compile_definitions(kelvo_sanitizer_options PRIVATE
    KELVO_SANITIZER_SUPPRESSIONS="${KELVO_SANITIZER_SUPPRESSIONS}")

# Called once every target exists.
function(kelvo_apply_sanitizers)
    get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE $<TARGET_OBJECTS:kelvo_sanitizer_options>)
        endif()
        # The bundles link with --no-undefined, which the static runtime (linked into executables
        # only) cannot satisfy: they and every program that may load them link the shared runtime.
        # libFuzzer puts the C++ library ahead of it, so the fuzz targets (which load no bundle)
        # keep the static one.
        if(KELVO_SANITIZE STREQUAL "address" AND type MATCHES "EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY"
           AND NOT target MATCHES "^kelvo_fuzz_")
            target_link_options(${target} PRIVATE -shared-libasan "LINKER:-rpath,${KELVO_SANITIZER_RUNTIME_DIR}")
        endif()
    endforeach()
endfunction()
