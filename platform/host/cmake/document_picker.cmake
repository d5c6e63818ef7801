# The host's end of the document chooser: the chosen file copied into the data directory.
list(APPEND PLATFORM_HOST_SOURCES document_picker_host.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/document_picker_host_test.cpp)
