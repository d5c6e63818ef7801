# App links ("quorvel/app_links" and its event channel): the app's client.
# Its behaviour against the host end is tested with platform/host and the app.
list(APPEND PLATFORM_PLUGINS_SOURCES channel_app_links.cpp)
