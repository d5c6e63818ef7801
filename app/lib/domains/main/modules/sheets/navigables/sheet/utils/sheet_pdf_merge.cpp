/*
 * Hands the documents to the platform's PDF merger in the given order and returns its bytes or
 * error unchanged.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_merge.hpp"

#include "platform/pdf/pdf_merge.hpp"

namespace quorvel {

tl::expected<std::vector<std::uint8_t>, std::string> sheetPdfMergeSliceBytes(
    const std::vector<std::vector<std::uint8_t>>& documents) {
  return platform::pdf::mergePdfDocuments(documents);
}

}  // namespace quorvel
