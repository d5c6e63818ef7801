#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/channels/encodable_value.hpp"

namespace vorlix {

// At most this many frames go into a report.
inline constexpr std::size_t kMaxReportedFrames = 200;

// The frame maps of a stack trace's text ({"fn", "file", "line", "col",
// "module", "inApp"}), innermost first, at most 200. Symbolic frames
// "#<n> <function> (<file>:<line>:<col>)" and native-address frames
// "#<n> abs <hex>" (their module the "build_id: '<hex>'" seen before) are
// read; when none is, every non-empty line becomes a frame of its own. A
// package file "package:<name>/..." is the app's own unless it belongs to the
// toolkit ("package:tk/") or to the SDK ("package:vorlix_"), or, with
// `inAppPackages`, when its package is one of them.
tk::EncodableList parseStackFrames(std::string_view stack, const std::vector<std::string>& inAppPackages = {});

// The error's own text cut to its first 1024 characters; none when it has no
// text of its own.
std::optional<std::string> describeError(const std::exception_ptr& error);

// The name of the error's dynamic type ("std::runtime_error").
std::string errorTypeName(const std::exception_ptr& error);

// `text` as valid UTF-8 (a broken sequence becomes U+FFFD) and cut to at most
// `units` UTF-16 code units, never inside a character.
std::string cutToUtf16Units(std::string_view text, std::size_t units);

}  // namespace vorlix
