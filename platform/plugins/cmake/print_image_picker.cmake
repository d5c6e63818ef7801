# The print dialog and the picture chooser, over the host's channels.
list(APPEND PLATFORM_PLUGINS_SOURCES
  channel_print_service.cpp
  channel_image_picker.cpp)
