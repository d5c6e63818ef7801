#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tk {

// Replaces the file's contents so that readers see either the old or the new
// file, never a part: a temporary in the same directory, fsync, rename, then
// fsync of the directory. Creates missing directories. Returns the empty text
// on success, else what went wrong (the temporary is removed).
std::string writeFileAtomically(const std::filesystem::path& target, std::string_view contents);

}  // namespace tk
