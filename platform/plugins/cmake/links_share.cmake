# Links, the share sheet and the app's package information, over the host's channels.
list(APPEND PLATFORM_PLUGINS_SOURCES
  channel_url_launcher.cpp
  channel_share_sheet.cpp
  channel_package_info_provider.cpp)
list(APPEND PLATFORM_PLUGINS_TEST_SOURCES test/links_share_test.cpp)
