# The NKS host test declares the NKS interfaces from the plug-in's own header, as a host would from its SDK.
target_include_directories(kelvo_host_tests PRIVATE "${PROJECT_SOURCE_DIR}/source")
