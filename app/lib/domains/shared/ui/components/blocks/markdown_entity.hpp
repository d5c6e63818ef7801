#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Character references as md4c hands them over ("&eacute;", "&#233;",
// "&#xE9;"), for the Markdown readers that build their own text.
class MarkdownEntity {
 public:
  MarkdownEntity() = delete;
  // The text the reference stands for; a name not known stays as written.
  static std::string decode(std::string_view entity);
};

}  // namespace quorvel
