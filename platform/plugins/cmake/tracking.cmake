# The tracking permission and device identifiers ("quorvel/tracking").
list(APPEND PLATFORM_PLUGINS_SOURCES tracking_authorization_status.cpp channel_tracking_host.cpp)
list(APPEND PLATFORM_PLUGINS_TEST_SOURCES test/channel_tracking_host_test.cpp)
