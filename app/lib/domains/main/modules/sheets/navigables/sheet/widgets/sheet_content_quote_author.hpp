#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A quote's author, right-aligned; the placeholder when the author is blank,
// nothing when both are.
class SheetContentQuoteAuthor final : public tk::StatelessWidget {
 public:
  explicit SheetContentQuoteAuthor(std::string author, std::optional<std::string> placeholder = std::nullopt)
      : _author(std::move(author)), _placeholder(std::move(placeholder)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _author;
  std::optional<std::string> _placeholder;
};

}  // namespace quorvel
