# The host's end of the connectivity: its network interfaces, or the state its
# page gives.
list(APPEND PLATFORM_HOST_SOURCES connectivity_host.cpp)
list(APPEND PLATFORM_HOST_DEPS platform_plugins)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/connectivity_host_test.cpp)
