#pragma once

// md4c's parse of a text with the flags the sheet readers use (GitHub dialect,
// no raw HTML) and callbacks that do nothing: the reference the Markdown
// benchmarks measure their readers against.
#include <md4c.h>

#include <string_view>

namespace bench {

inline int md4cBareParse(std::string_view text) {
  static constexpr auto block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
  static constexpr auto span = [](MD_SPANTYPE, void*, void*) { return 0; };
  static constexpr auto onText = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
  MD_PARSER parser{};
  parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
  parser.enter_block = block;
  parser.leave_block = block;
  parser.enter_span = span;
  parser.leave_span = span;
  parser.text = onText;
  return md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, nullptr);
}

}  // namespace bench
