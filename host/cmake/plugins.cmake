# The toolkit plug-ins the host registers, with the application's callbacks
# and the device services the native frameworks behind them reach.
list(APPEND QUORVEL_HOST_SOURCES native_plugins.cpp)
list(APPEND QUORVEL_HOST_DEPS vorlix_notifications_plugin platform_uikit)
list(APPEND QUORVEL_HOST_TEST_SOURCES test/native_plugins_test.cpp)
