# Benchmarks (Google Benchmark); not part of the test suite's pass or fail.
# Build with -DKELVO_BUILD_BENCHMARKS=ON and run build/kelvo_benchmarks.

file(GLOB KELVO_BENCHMARK_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/benchmarks/*.cpp")
if(KELVO_BENCHMARK_SOURCES)
    add_executable(kelvo_benchmarks ${KELVO_BENCHMARK_SOURCES})
    target_link_libraries(kelvo_benchmarks PRIVATE kelvo_shared_code benchmark::benchmark)
    # The editor's at-rest row opens a window on an X server without a window manager.
    find_package(X11 REQUIRED)
    target_link_libraries(kelvo_benchmarks PRIVATE X11::X11)
    kelvo_enable_warnings(kelvo_benchmarks)
endif()
