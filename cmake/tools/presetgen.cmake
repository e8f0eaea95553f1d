# kelvo-presetgen writes the factory bank (resources/presets) with the plug-in's own save code and
# installs it into the machine-wide factory folder. Regenerate the bank with
#   cmake --build build --target kelvo_factory_presets
add_executable(kelvo_presetgen
    "${PROJECT_SOURCE_DIR}/tools/presetgen/main.cpp"
    "${PROJECT_SOURCE_DIR}/tools/presetgen/FactoryBank.cpp")
target_link_libraries(kelvo_presetgen PRIVATE kelvo_shared_code)
set_target_properties(kelvo_presetgen PROPERTIES
    OUTPUT_NAME kelvo-presetgen
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Kelvo_artefacts/$<CONFIG>")
kelvo_enable_warnings(kelvo_presetgen)

add_custom_target(kelvo_factory_presets
    COMMAND kelvo_presetgen write "${PROJECT_SOURCE_DIR}/resources/presets"
    COMMENT "Writing the factory presets into resources/presets"
    VERBATIM)
