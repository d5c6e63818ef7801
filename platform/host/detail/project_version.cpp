#include "platform/host/detail/project_version.hpp"

// Defined for this source alone by the build, so that a new version compiles one unit.
#ifndef QUORVEL_PROJECT_VERSION
#error "QUORVEL_PROJECT_VERSION is set by platform/host/cmake/links_share.cmake"
#endif

namespace platform::host::detail {

const char* projectVersion() { return QUORVEL_PROJECT_VERSION; }

}  // namespace platform::host::detail
