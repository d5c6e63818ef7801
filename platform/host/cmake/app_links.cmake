# The host's end of the app links: the launch link and the links opened later.
list(APPEND PLATFORM_HOST_SOURCES app_links_host.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/app_links_host_test.cpp)
