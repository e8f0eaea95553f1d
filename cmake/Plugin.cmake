# The plug-in: one shared-code target (Kelvo) and its VST3, LV2 and Standalone wrappers.

set(KELVO_LV2_URI "https://vantrelaudio.com/plugins/kelvo")

juce_add_plugin(Kelvo
    PRODUCT_NAME "Kelvo"
    VERSION 1.1.0
    COMPANY_NAME "Vantrel Audio"
    COMPANY_WEBSITE "https://vantrelaudio.com"
    COMPANY_EMAIL ""
    PLUGIN_MANUFACTURER_CODE Vtrl
    PLUGIN_CODE Klvo
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Delay
    LV2URI "${KELVO_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE KELVO_SOURCES CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/source/*.cpp"
     "${PROJECT_SOURCE_DIR}/source/*.h")
# The VST3 entry point belongs in the VST3 module alone.
list(FILTER KELVO_SOURCES EXCLUDE REGEX "/source/processor/vst3/")
target_sources(Kelvo PRIVATE ${KELVO_SOURCES})

# The knob renderer's single-precision shading must round exactly as its error bounds assume, one
# operation at a time: no multiplication and addition fused, even where a build targets processors
# with fused multiply-adds (docs/time-knob-error-bound.md).
file(GLOB KELVO_KNOB_FRAME_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/controls/knobframes/*.cpp")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_property(SOURCE ${KELVO_KNOB_FRAME_SOURCES} TARGET_DIRECTORY Kelvo APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)
endif()
target_include_directories(Kelvo PUBLIC "${PROJECT_SOURCE_DIR}/source")

target_compile_definitions(Kelvo
    PUBLIC
        ${KELVO_JUCE_DEFINITIONS}
        # Debian's JUCE replaces the LV2URI argument with the product name.
        JucePlugin_LV2URI="${KELVO_LV2_URI}")

target_link_libraries(Kelvo
    PRIVATE
        ${KELVO_ASSET_TARGETS}
        kelvo_msgpack
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

kelvo_enable_warnings(Kelvo)

# JUCE 7's VST3 wrapper never flags a choice parameter as a list. The module's entry point is our
# own, in front of JUCE's factory (renamed here), and its controllers add the flag.
file(GLOB KELVO_VST3_ENTRY_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/processor/vst3/*.cpp")
target_sources(Kelvo_VST3 PRIVATE ${KELVO_VST3_ENTRY_SOURCES})
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
             TARGET_DIRECTORY Kelvo_VST3 APPEND PROPERTY COMPILE_DEFINITIONS GetPluginFactory=juceGetPluginFactory)
kelvo_enable_warnings(Kelvo_VST3)

# Where the built bundles land, for the tools and tests that load them.
set(KELVO_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Kelvo_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(KELVO_LV2_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Kelvo_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")

# Code that drives the plug-in's classes directly (unit tests, benchmarks, the
# gallery) links this instead of re-listing JUCE modules: the modules are compiled
# once, inside the shared-code target.
add_library(kelvo_shared_code INTERFACE)
target_link_libraries(kelvo_shared_code INTERFACE Kelvo kelvo_juce_system_libs)
target_include_directories(kelvo_shared_code INTERFACE $<TARGET_PROPERTY:Kelvo,INCLUDE_DIRECTORIES>)
target_compile_definitions(kelvo_shared_code INTERFACE $<TARGET_PROPERTY:Kelvo,COMPILE_DEFINITIONS>)
target_compile_options(kelvo_shared_code INTERFACE $<TARGET_PROPERTY:Kelvo,COMPILE_OPTIONS>)
