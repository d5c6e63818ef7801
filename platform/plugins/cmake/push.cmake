# Push messaging ("quorvel/push" and its event channels): the app's client.
# Its behaviour against the host end is tested with platform/host.
list(APPEND PLATFORM_PLUGINS_SOURCES push_message.cpp push_messaging.cpp channel_push_messaging.cpp)
list(APPEND PLATFORM_PLUGINS_TEST_SOURCES test/channel_push_messaging_test.cpp)
