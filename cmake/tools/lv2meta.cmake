# kelvo-lv2meta completes the LV2 bundle after JUCE's helper has described it: the delay plug-in
# class, scale points at the parameters' values, and the factory presets as LV2 presets.
file(GLOB KELVO_LV2META_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/lv2meta/*.cpp")
add_executable(kelvo_lv2meta ${KELVO_LV2META_SOURCES})
target_link_libraries(kelvo_lv2meta PRIVATE kelvo_shared_code)
set_target_properties(kelvo_lv2meta PROPERTIES
    OUTPUT_NAME kelvo-lv2meta
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Kelvo_artefacts/$<CONFIG>")
kelvo_enable_warnings(kelvo_lv2meta)

# Runs after JUCE's own post-build step, which writes the bundle's description afresh.
add_dependencies(Kelvo_LV2 kelvo_lv2meta)
add_custom_command(TARGET Kelvo_LV2 POST_BUILD
    COMMAND kelvo_lv2meta "${KELVO_LV2_BUNDLE}" "${PROJECT_SOURCE_DIR}/resources/presets"
    COMMENT "Completing the LV2 bundle's description and presets"
    VERBATIM)
