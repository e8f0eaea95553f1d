# kelvo_soak: a long run of the processor under random automation, rate changes and bursts of
# non-finite input (see the README for the hour-long run). CTest runs a short one.
add_executable(kelvo_soak "${PROJECT_SOURCE_DIR}/tests/soak/Soak.cpp" "${PROJECT_SOURCE_DIR}/tests/host/AllocationCounter.cpp")
target_link_libraries(kelvo_soak PRIVATE kelvo_shared_code)
target_include_directories(kelvo_soak PRIVATE "${PROJECT_SOURCE_DIR}/tests")
kelvo_enable_warnings(kelvo_soak)

set(KELVO_SOAK_SECONDS 20 CACHE STRING "How long CTest's soak runs, in seconds of wall time")
add_test(NAME Soak.Short COMMAND kelvo_soak --seconds ${KELVO_SOAK_SECONDS} --seed 17)
set_tests_properties(Soak.Short PROPERTIES LABELS soak TIMEOUT 300)
