# The host's ends of link opening, the share sheet and the package information.
list(APPEND PLATFORM_HOST_SOURCES
  url_launcher_host.cpp
  share_host.cpp
  package_info_host.cpp
  detail/project_version.cpp)
list(APPEND PLATFORM_HOST_TEST_SOURCES test/links_share_host_test.cpp)
# The version is this one source's definition (a plain value, no path: the
# compiler cache still serves every clone), kept out of the unity batches.
set_source_files_properties(detail/project_version.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON
  COMPILE_DEFINITIONS "QUORVEL_PROJECT_VERSION=\"${PROJECT_VERSION}\"")
