# One static library of JUCE's hosting modules, shared by the renderer and the host
# tests, so the modules are compiled once on this side too.

add_library(kelvo_hosting STATIC)
target_link_libraries(kelvo_hosting
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        kelvo_juce_system_libs
        juce::juce_recommended_config_flags)
target_compile_definitions(kelvo_hosting
    PUBLIC
        ${KELVO_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1)
target_include_directories(kelvo_hosting INTERFACE $<TARGET_PROPERTY:kelvo_hosting,INCLUDE_DIRECTORIES>)
target_compile_definitions(kelvo_hosting INTERFACE $<TARGET_PROPERTY:kelvo_hosting,COMPILE_DEFINITIONS>)
set_target_properties(kelvo_hosting PROPERTIES VISIBILITY_INLINES_HIDDEN ON
                                               CXX_VISIBILITY_PRESET hidden)
