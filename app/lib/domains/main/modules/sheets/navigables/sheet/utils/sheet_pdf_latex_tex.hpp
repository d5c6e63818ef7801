#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// TeX as readable text for the PDF: symbols as Unicode, fractions as
// slashes, scripts as superscript and subscript characters.
std::string latexToReadableUnicodeForPdf(std::string_view tex);
// Delimiters and stray dollars out, a few common misspellings mended.
std::string sheetPdfRepairLatexTex(std::string_view tex);
// Still holds a TeX command ("\" and two letters), "\begin" or "\end".
bool sheetPdfUnicodeLooksUnresolved(std::string_view text);
// An italic span of the readable text of the repaired TeX.
std::string sheetPdfInlineLatexHtml(std::string_view tex);
// The repaired TeX in monospace: a centred paragraph, or a span inline.
std::string sheetPdfPlainTexFallbackHtml(std::string_view tex, bool display);
// "&", "<", ">" and the double quote as entities.
std::string sheetPdfEscapeHtml(std::string_view text);

}  // namespace quorvel
