# The device's connectivity ("quorvel/connectivity" and its changes channel):
# the app's client. Its behaviour against the host end is tested with platform/host.
list(APPEND PLATFORM_PLUGINS_SOURCES connectivity_result.cpp channel_connectivity.cpp)
list(APPEND PLATFORM_PLUGINS_TEST_SOURCES test/channel_connectivity_test.cpp)
