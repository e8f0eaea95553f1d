# Artwork and fonts compiled into the module through JUCE's binary data.
#   kelvo_graphics (namespace BinaryData, header BinaryData.h): resource set 1.
#   kelvo_fonts    (namespace FontData,   header FontData.h):   resource set 2.
# The files are listed rather than globbed: the order is the order of each set's
# resource-name list, and a missing file fails the configure step instead of
# silently dropping a symbol the theme code refers to.

set(KELVO_GRAPHICS_DIR "${PROJECT_SOURCE_DIR}/resources/graphics")
set(KELVO_FONTS_DIR "${PROJECT_SOURCE_DIR}/resources/fonts")

set(KELVO_GRAPHICS_FILES
    undo_arrow.svg
    Save.svg
    Logo_banner.svg
    knob_time_plate.svg
    knob_time_dot.svg
    switch_track.svg
    switch_thumb.svg
    lock_cast_kelvo.png
    lock_cast_kelvo_honey.png
    lock_natural_amber.png
    panel_charcoal_texture.png
    kelvo_supplied_gem.png
    logo_carved_amber.png
    toggle_body.svg
    toggle_ping_label.svg
    toggle_mute_label.svg
    carved_gemstones.png)

set(KELVO_FONT_FILES
    GeistMono-Regular.ttf
    GeistMono-Medium.ttf
    Geist-SemiBold.ttf
    LICENSE.txt)

function(kelvo_add_resource_set target namespace directory)
    set(sources)
    foreach(name IN LISTS ARGN)
        if(NOT EXISTS "${directory}/${name}")
            message(FATAL_ERROR "Missing resource: ${directory}/${name}")
        endif()
        list(APPEND sources "${directory}/${name}")
    endforeach()
    juce_add_binary_data(${target} HEADER_NAME ${namespace}.h NAMESPACE ${namespace} SOURCES ${sources})
    # JUCE's rule depends only on its list of file names; regenerate when a file changes too.
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
                       APPEND DEPENDS ${sources})
    # Hidden, so the plug-in module does not export the resource symbols.
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                               POSITION_INDEPENDENT_CODE ON)
endfunction()

kelvo_add_resource_set(kelvo_graphics BinaryData "${KELVO_GRAPHICS_DIR}" ${KELVO_GRAPHICS_FILES})
kelvo_add_resource_set(kelvo_fonts FontData "${KELVO_FONTS_DIR}" ${KELVO_FONT_FILES})

set(KELVO_ASSET_TARGETS kelvo_graphics kelvo_fonts)
