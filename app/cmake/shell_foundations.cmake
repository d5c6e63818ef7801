# App shell: the shared utilities every service reads (preferences).
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/utils/shared_preferences_util.cpp)
