# The analytics framework on the host's side: the end of "vorlix_analytics" it
# serves, and the window scene kept in step with the page that its replay
# captures. A library of its own, so that only the host and these tests carry
# the framework (its internals linked in: the host sets the replay's folders).
add_library(platform_host_replay STATIC vorlix_analytics_host.cpp window_scene_host.cpp)
target_link_libraries(platform_host_replay
  PUBLIC quorvel_options platform_uikit platform_sdk_core tk_channels tk_ui tk_paint tk_text tk_async tk_base
  PRIVATE vorlix_analytics_objects vorlix_analytics_pipeline PkgConfig::FFMPEG PkgConfig::CAIRO turbojpeg)
_quorvel_unity(platform_host_replay ${QUORVEL_UNITY_LIBRARY_BYTES})
list(APPEND PLATFORM_HOST_TEST_SOURCES
  test/vorlix_analytics_host_test.cpp
  test/window_scene_host_test.cpp
  ${PROJECT_SOURCE_DIR}/frameworks/vorlix_analytics/test/replay_host_end_to_end_test.cpp)
list(APPEND PLATFORM_HOST_TEST_DEPS platform_host_replay vorlix_analytics_objects vorlix_analytics_pipeline
  platform_testing_receiver PkgConfig::FFMPEG PkgConfig::CAIRO turbojpeg tk_text_testing)
# The end-to-end test draws its text with the app's fonts. The program is made
# after the fragments: its environment is completed at the end of this folder.
if(QUORVEL_BUILD_TESTS)
  cmake_language(DEFER CALL set_property TEST platform_host_test APPEND PROPERTY ENVIRONMENT
    "QUORVEL_FONT_MANIFEST=${PROJECT_SOURCE_DIR}/app/lib/domains/shared/assets/fonts/font_manifest.json")
endif()
