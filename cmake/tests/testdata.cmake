# Inputs that once broke the plug-in, kept as regression cases (tests/data/README.md).
foreach(test_target IN ITEMS kelvo_unit_tests kelvo_host_tests)
    target_compile_definitions(${test_target} PRIVATE KELVO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
endforeach()
