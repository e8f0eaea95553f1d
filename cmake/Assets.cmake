# Artwork and fonts compiled into the module through JUCE's binary data.
# Resource set 1 holds the graphics, set 2 the fonts.

file(GLOB KELVO_GRAPHICS CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/resources/graphics/*.svg"
     "${PROJECT_SOURCE_DIR}/resources/graphics/*.png")
file(GLOB KELVO_FONTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/fonts/*.ttf")

set(KELVO_ASSET_TARGETS)
foreach(set IN ITEMS GRAPHICS FONTS)
    if(KELVO_${set})
        string(TOLOWER ${set} lower)
        juce_add_binary_data(kelvo_${lower}
                             HEADER_NAME Kelvo${set}Data.h
                             NAMESPACE Kelvo${set}
                             SOURCES ${KELVO_${set}})
        set_target_properties(kelvo_${lower} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                        VISIBILITY_INLINES_HIDDEN ON)
        list(APPEND KELVO_ASSET_TARGETS kelvo_${lower})
    endif()
endforeach()
