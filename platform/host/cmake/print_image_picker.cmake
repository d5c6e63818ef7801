# The host's ends of the print dialog and of the picture chooser.
list(APPEND PLATFORM_HOST_SOURCES print_host.cpp image_picker_host.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/print_image_picker_host_test.cpp)
