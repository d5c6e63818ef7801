# Session replay's way out: the video encoder, the upload queue, the uploader and
# the SDK backend's multipart requests. The encoder's libav headers stay in its
# own unit.
add_library(vorlix_analytics_pipeline OBJECT
  replay_upload_queue.cpp
  replay_uploader.cpp
  replay_upload_thread.cpp
  sdk_multipart_client.cpp
  replay_video_encoder.cpp)
set_target_properties(vorlix_analytics_pipeline PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(vorlix_analytics_pipeline
  PUBLIC quorvel_options vorlix_analytics_objects platform_http tk_async tk_base
  PRIVATE PkgConfig::FFMPEG fmt::fmt tk_json)
quorvel_heavy_sources(replay_video_encoder.cpp)
_quorvel_unity(vorlix_analytics_pipeline ${QUORVEL_UNITY_LIBRARY_BYTES})

quorvel_test(vorlix_analytics_pipeline_test
  SOURCES
    test/replay_video_encoder_test.cpp
    test/replay_upload_queue_test.cpp
    test/replay_uploader_test.cpp
    test/sdk_multipart_client_test.cpp
    test/replay_end_to_end_test.cpp
  DEPS vorlix_analytics_pipeline vorlix_analytics_objects platform_testing platform_testing_receiver tk_testing
    PkgConfig::FFMPEG tk_text_testing PkgConfig::PANGO)
