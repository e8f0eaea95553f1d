# artgen: the generator of the editor's photographic images (and a preview renderer
# for all artwork). Its output is committed under resources/graphics; the build never
# runs it. The generator code is a library of its own so the unit tests can check
# that it is deterministic.

file(GLOB KELVO_ARTGEN_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/artgen/*.cpp")
list(FILTER KELVO_ARTGEN_SOURCES EXCLUDE REGEX "/Main\\.cpp$")

add_library(kelvo_artgen_core STATIC ${KELVO_ARTGEN_SOURCES})
target_link_libraries(kelvo_artgen_core PUBLIC kelvo_shared_code)
target_include_directories(kelvo_artgen_core PUBLIC "${PROJECT_SOURCE_DIR}/tools/artgen")
kelvo_enable_warnings(kelvo_artgen_core)

add_executable(kelvo_artgen "${PROJECT_SOURCE_DIR}/tools/artgen/Main.cpp")
target_link_libraries(kelvo_artgen PRIVATE kelvo_artgen_core)
set_target_properties(kelvo_artgen PROPERTIES OUTPUT_NAME artgen)
kelvo_enable_warnings(kelvo_artgen)
