# The host's end of the save dialog.
list(APPEND PLATFORM_HOST_SOURCES save_dialog_host.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/save_dialog_host_test.cpp)
