# App shell: local notifications, the reminder catalogue and its use cases,
# and the date helpers they rely on.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/extensions/date_time_extensions.cpp
  lib/domains/main/modules/local_notifs/data/local_notifs_list.cpp
  lib/domains/main/modules/local_notifs/local_notifs_manager.cpp
  lib/domains/main/modules/local_notifs/domain/usecases/launch_activity_reminders.cpp
  lib/domains/main/modules/local_notifs/domain/usecases/launch_revision_reminders.cpp
  lib/domains/main/modules/local_notifs/domain/usecases/launch_onboarding_reminders.cpp
  lib/domains/main/modules/local_notifs/domain/usecases/launch_sheets_reminders_impl.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/extensions/date_time_extensions_test.cpp
  test/domains/main/modules/local_notifs/local_notifs_list_test.cpp
  test/domains/main/modules/local_notifs/local_notifs_manager_test.cpp
  test/domains/main/modules/local_notifs/launch_reminders_test.cpp)
