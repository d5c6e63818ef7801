#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A non-empty text that is blank once its no-break spaces are removed: what
// an empty paragraph is stored as.
bool sheetContentIsSpacerParagraphText(std::string_view text);

// One text segment of the read view made ready for the read-side parser:
// sized images rewritten, spacer lines made one U+00A0 (legacy texts: each
// blank line after the first of a run), spacers right after an image
// dropped, bare TeX wrapped in "$".
std::string sheetContentMarkdownForReadView(std::string_view text);

}  // namespace quorvel
