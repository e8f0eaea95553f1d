# The fuzz targets (tests/fuzz/*Fuzz.cpp), built with libFuzzer in the address-sanitizer build.
# CTest runs each for a short while from its committed seed corpus; new inputs it finds are kept in
# the build folder, never in the source tree. The long run is described in the README.
if(NOT KELVO_FUZZ_TARGETS)
    return()
endif()

set(KELVO_FUZZ_SECONDS 20 CACHE STRING "How long CTest runs each fuzz target")

file(GLOB KELVO_FUZZ_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/fuzz/*Fuzz.cpp")
foreach(source IN LISTS KELVO_FUZZ_SOURCES)
    get_filename_component(name "${source}" NAME_WE)
    set(target kelvo_fuzz_${name})
    set(corpus "${CMAKE_BINARY_DIR}/fuzz-corpus/${name}")
    file(MAKE_DIRECTORY "${corpus}")

    add_executable(${target} "${source}")
    target_link_libraries(${target} PRIVATE kelvo_shared_code kelvo_msgpack)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    kelvo_enable_warnings(${target})

    add_test(NAME Fuzz.${name}
             COMMAND ${target} -max_total_time=${KELVO_FUZZ_SECONDS} -timeout=5 -rss_limit_mb=2048
                     -print_final_stats=1 "${corpus}" "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name}")
    set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
