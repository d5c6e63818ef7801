#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace platform::pdf {

// Joins PDF documents page by page: each page is drawn, as a template of
// itself, on a new page of its own size, in order. No document gives no
// bytes; one document is returned unchanged.
tl::expected<std::vector<std::uint8_t>, std::string> mergePdfDocuments(
    const std::vector<std::vector<std::uint8_t>>& documents);

// What a merge of many files left out: the positions of the inputs that could
// not be read (their pages are not in the output).
struct PdfFileMergeResult {
  std::vector<std::size_t> skipped;
};

// `inputs` in order written once to `output` (which may be none of them).
// Pages are read lazily from the inputs while the output is written, so the
// cost grows with the pages merged, not with earlier rewrites. An unreadable
// input is skipped and named; no readable input fails the merge.
tl::expected<PdfFileMergeResult, std::string> mergePdfFileList(const std::vector<std::string>& inputs,
                                                               const std::string& output);

}  // namespace platform::pdf
