# Home-screen widgets and live activities: the app's clients of the host's
# "home_widget" and "live_activities" channels.
list(APPEND PLATFORM_PLUGINS_SOURCES
  channel_home_widget.cpp
  channel_live_activities.cpp)
list(APPEND PLATFORM_PLUGINS_TEST_SOURCES test/widgets_channels_test.cpp)
