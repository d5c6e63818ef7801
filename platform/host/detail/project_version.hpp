#pragma once

namespace platform::host::detail {

// The project's version as the build declares it ("1.0.0").
const char* projectVersion();

}  // namespace platform::host::detail
