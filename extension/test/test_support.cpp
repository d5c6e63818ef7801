/*
 * Gives each TemporaryDirectory its own path by appending a new UUID to the system's temporary
 * directory.
 */
#include "extension/test/test_support.hpp"

#include "toolkit/base/crypto.hpp"

namespace widgets::testing {

TemporaryDirectory::TemporaryDirectory()
    : _path{std::filesystem::temp_directory_path() / ("widgets_extension_test-" + tk::uuidV4())} {}

}  // namespace widgets::testing
