# App shell: ads attribution (TikTok and Meta) and the tracking permission.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/main/modules/analytics/composite_ads_tracking_service.cpp
  lib/domains/main/modules/analytics/tiktok_ads_tracking_service.cpp
  lib/domains/main/modules/analytics/facebook_ads_tracking_service.cpp
  lib/domains/main/modules/analytics/ads_tracking_event_tracker.cpp
  lib/domains/main/modules/analytics/att_util.cpp)
list(APPEND QUORVEL_SHELL_DEPS platform_ads)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/main/modules/analytics/ads_tracking_service_test.cpp
  test/domains/main/modules/analytics/att_util_test.cpp)
