# kelvo-gallery renders the knob frames, knob shadows, embedded artwork, the look-and-feels'
# widgets and the controls into PNG files, without a window:  kelvo-gallery <output folder>
file(GLOB KELVO_GALLERY_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/gallery/*.cpp")
add_executable(kelvo_gallery ${KELVO_GALLERY_SOURCES})
target_link_libraries(kelvo_gallery PRIVATE kelvo_shared_code)
target_include_directories(kelvo_gallery PRIVATE "${PROJECT_SOURCE_DIR}/tools" "${PROJECT_SOURCE_DIR}/source")
set_target_properties(kelvo_gallery PROPERTIES
    OUTPUT_NAME kelvo-gallery
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Kelvo_artefacts/$<CONFIG>")
kelvo_enable_warnings(kelvo_gallery)
