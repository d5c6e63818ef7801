# The host's local notifications: pending ones in files, delivered on the loop's clock.
list(APPEND PLATFORM_HOST_SOURCES local_notifications_host.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/local_notifications_host_test.cpp)
