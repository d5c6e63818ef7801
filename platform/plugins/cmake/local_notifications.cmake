# The device's local notifications ("quorvel/local_notifications").
list(APPEND PLATFORM_PLUGINS_SOURCES channel_local_notifications.cpp)
list(APPEND PLATFORM_PLUGINS_TEST_SOURCES test/channel_local_notifications_test.cpp)
