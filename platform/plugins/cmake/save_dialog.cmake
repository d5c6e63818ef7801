# The save dialog, over the host's channel.
list(APPEND PLATFORM_PLUGINS_SOURCES channel_save_dialog.cpp)
