# App shell: the route table, the global redirect and the screen observers.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/navigation/navigation_router.cpp
  lib/domains/shared/navigation/pending_invite_code_preference.cpp
  lib/domains/shared/navigation/placeholder_view.cpp
  lib/domains/shared/navigation/product_analytics_screen_observer.cpp
  lib/domains/shared/navigation/vorlix_screen_observer.cpp)
list(APPEND QUORVEL_SHELL_DEPS vorlix_analytics)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/navigation/navigation_router_test.cpp
  test/domains/shared/navigation/screen_observers_test.cpp
  test/integration/web_sign_in_local_backend_test.cpp)
