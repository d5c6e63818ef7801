#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace quorvel {

// PDF documents joined page by page, each page keeping its size; none gives
// no bytes, one is returned unchanged.
tl::expected<std::vector<std::uint8_t>, std::string> sheetPdfMergeSliceBytes(
    const std::vector<std::vector<std::uint8_t>>& documents);

}  // namespace quorvel
