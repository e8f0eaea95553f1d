# The unit tests check the artwork generator (determinism) directly.
target_link_libraries(kelvo_unit_tests PRIVATE kelvo_artgen_core)
