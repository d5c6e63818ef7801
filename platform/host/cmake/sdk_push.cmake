# The engagement SDK's native side (the four "vorlix_*" channels) as a
# recording stand-in, and the device's push messaging ("quorvel/push").
list(APPEND PLATFORM_HOST_SOURCES vorlix_recording_host.cpp push_host.cpp)
list(APPEND PLATFORM_HOST_DEPS platform_plugins)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/vorlix_recording_host_test.cpp test/push_host_test.cpp)
# The SDK's client packages, tested against the host end.
list(APPEND PLATFORM_HOST_TEST_DEPS vorlix_core vorlix_analytics vorlix_notifications vorlix_support)
