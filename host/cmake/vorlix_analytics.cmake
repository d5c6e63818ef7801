# The analytics framework in the host: the SDK core, the "vorlix_analytics"
# end and the window scene its replay captures, kept in step with the page.
list(APPEND QUORVEL_HOST_SOURCES host_vorlix_analytics.cpp)
list(APPEND QUORVEL_HOST_DEPS platform_host_replay platform_sdk_core_http platform_http)
list(APPEND QUORVEL_HOST_TEST_SOURCES test/host_vorlix_analytics_test.cpp)
