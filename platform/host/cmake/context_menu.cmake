# The host's end of the system edit menu (the page draws it).
list(APPEND PLATFORM_HOST_SOURCES context_menu_host.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/context_menu_host_test.cpp)
