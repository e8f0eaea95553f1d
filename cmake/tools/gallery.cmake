# kelvo-gallery renders the knob frames, knob shadows, embedded artwork and the look-and-feels'
# widgets into PNG files, without a window:  kelvo-gallery <output folder>
add_executable(kelvo_gallery "${PROJECT_SOURCE_DIR}/tools/gallery/Main.cpp")
target_link_libraries(kelvo_gallery PRIVATE kelvo_shared_code)
set_target_properties(kelvo_gallery PROPERTIES
    OUTPUT_NAME kelvo-gallery
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Kelvo_artefacts/$<CONFIG>")
kelvo_enable_warnings(kelvo_gallery)
