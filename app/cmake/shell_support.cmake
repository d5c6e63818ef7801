# App shell: A/B tests, support, feedback and feature votes, the developer console.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/managers/ab_tests_manager.cpp
  lib/domains/shared/models/feature_vote.cpp
  lib/domains/shared/network/repositories/feedback_repository.cpp
  lib/domains/shared/network/repositories/features_votes_repository.cpp
  lib/domains/shared/managers/support_manager.cpp
  lib/domains/developer/views/developer_console_view.cpp
  lib/domains/developer/views/developer_console_tabs.cpp
  lib/domains/developer/views/tabs/local_notifs_tab.cpp
  lib/domains/developer/views/tabs/shared_preference_tab.cpp
  lib/domains/developer/views/tabs/short_cut_actions_tab.cpp
  lib/domains/developer/views/tabs/session_editor_tab.cpp)
list(APPEND QUORVEL_SHELL_DEPS vorlix_support tk_channels tk_nav)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/managers/ab_tests_manager_test.cpp
  test/domains/shared/models/feature_vote_test.cpp
  test/integration/support_local_backend_test.cpp
  test/domains/developer/developer_console_test.cpp)
