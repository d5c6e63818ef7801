# The host end of "quorvel/tracking": the tracking question and the device identifiers.
list(APPEND PLATFORM_HOST_SOURCES tracking_host_service.cpp)
list(APPEND PLATFORM_HOST_DEPS platform_plugins)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/tracking_host_service_test.cpp)
