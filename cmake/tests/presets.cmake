# The factory bank in the source tree, for the tests that load and render every preset of it.
foreach(test_target IN ITEMS kelvo_unit_tests kelvo_host_tests)
    target_compile_definitions(${test_target} PRIVATE
        KELVO_FACTORY_PRESETS="${PROJECT_SOURCE_DIR}/resources/presets")
endforeach()
