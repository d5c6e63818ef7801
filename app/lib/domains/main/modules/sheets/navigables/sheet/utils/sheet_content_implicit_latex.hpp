#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Bare TeX of each line (`x^2`, `a_{ij}`, `\frac{1}{2}`, `n!`, `{a+b}`) wrapped
// in "$" so that the inline maths syntax reads it; "$" and "$$" spans, bold
// spans, code fences and display blocks are left alone. A text without "\",
// "_", "^" or "!" comes back unchanged. Linear in the text's length.
std::string sheetContentMarkdownWithImplicitLatex(std::string_view markdown);

// A formula without stray outer "$" or "$$" and with its other unescaped
// dollars escaped, ready for the typesetter.
std::string sheetContentSanitizeLatexTex(std::string_view tex);

}  // namespace quorvel
