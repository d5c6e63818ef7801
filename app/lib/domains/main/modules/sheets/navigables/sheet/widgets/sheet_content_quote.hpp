#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetContentQuoteOptions {
  tk::WidgetPtr body;
  std::string author;
  // The editor's: its author field, the author placeholder, a forced choice
  // of showing the author slot, and a tap on the card's bottom.
  tk::WidgetPtr authorField;
  std::optional<std::string> authorPlaceholder;
  std::optional<bool> showsAuthorSlot;
  tk::VoidCallback onBottomTap;
};

// The quote card: the body, and below it, when there is one, the author
// (right-aligned), on a deep fill with a thick left border.
class SheetContentQuote final : public tk::StatelessWidget {
 public:
  explicit SheetContentQuote(SheetContentQuoteOptions options) : _options(std::move(options)) {}
  const SheetContentQuoteOptions& options() const noexcept { return _options; }
  bool showsAuthorSlot() const;
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetContentQuoteOptions _options;
};

}  // namespace quorvel
