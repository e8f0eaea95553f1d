# kelvo-render finds and checks preset files with the plug-in's own library code.
target_sources(kelvo_render PRIVATE
    "${PROJECT_SOURCE_DIR}/source/state/OutsideXml.cpp"
    "${PROJECT_SOURCE_DIR}/source/state/PresetFile.cpp"
    "${PROJECT_SOURCE_DIR}/source/state/PresetFolders.cpp")
