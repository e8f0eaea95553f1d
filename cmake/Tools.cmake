# Command-line tools built with the plug-in.

# kelvo-render sits beside the bundle folders of the build (VST3/, LV2/), which is
# where it looks for the plug-in first.
file(GLOB KELVO_RENDER_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/render/*.cpp")
add_executable(kelvo_render ${KELVO_RENDER_SOURCES})
target_link_libraries(kelvo_render PRIVATE kelvo_hosting)
target_include_directories(kelvo_render PRIVATE "${PROJECT_SOURCE_DIR}/source")
set_target_properties(kelvo_render PROPERTIES
    OUTPUT_NAME kelvo-render
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Kelvo_artefacts/$<CONFIG>")
add_dependencies(kelvo_render Kelvo_VST3)
kelvo_enable_warnings(kelvo_render)

file(GLOB KELVO_EXTRA_TOOL_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/tools/*.cmake")
foreach(tool_file IN LISTS KELVO_EXTRA_TOOL_FILES)
    include("${tool_file}")
endforeach()
