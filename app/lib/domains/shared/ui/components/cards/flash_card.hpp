#pragma once

#include <string>
#include <string_view>

#include "app/lib/domains/shared/models/memo_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/flash_card_type.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct FlashCardOptions {
  MemoCard memoCard;
  bool isBack = false;  // the answer face; the question face otherwise
  FlashCardType type = FlashCardType::small;
  bool isActive = true;  // false hides the text and the type label
};

// One face of a memo card; the screens turn it over by showing the other face.
class FlashCard final : public tk::StatelessWidget {
 public:
  static constexpr double kSmallHeight = 180;
  static constexpr double kBorderWidth = 5;

  explicit FlashCard(FlashCardOptions options) : _options(std::move(options)) {}
  const FlashCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // A text ending with "." loses that one character ("..." shows "..").
  static std::string withoutFinalFullStop(std::string_view text);
  // The label key of a card type.
  static std::string_view typeLabelKey(MemoCardType type);

 private:
  FlashCardOptions _options;
};

}  // namespace quorvel
