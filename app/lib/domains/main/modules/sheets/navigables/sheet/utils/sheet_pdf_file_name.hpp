#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A sheet name as a file's base name: trimmed, "fiche" when empty, control
// characters and \ / : * ? " < > | written "_" (by code point, so emoji stay
// whole).
std::string sheetPdfSanitizeBaseName(std::string_view name);
// The base name with ".pdf" appended unless it already ends so (any case).
std::string sheetPdfFileName(std::string_view sheetName);

}  // namespace quorvel
