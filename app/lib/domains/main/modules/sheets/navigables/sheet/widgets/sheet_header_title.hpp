#pragma once

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The sheet's name in the header: a shimmering bar while the metadata is
// generated, the name typed out once (35 ms a character) when it arrives
// while the screen is open, plain text otherwise.
class SheetHeaderTitle final : public tk::StatefulWidget {
 public:
  static constexpr auto kTypingInterval = std::chrono::milliseconds(35);
  static constexpr std::uint32_t kTitleColor = 0xFF161614;

  explicit SheetHeaderTitle(ReviewSheet sheet) : _sheet(std::move(sheet)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  // Not from scratch and the metadata neither done nor failed.
  static bool shouldShowLoadingSkeleton(const ReviewSheet& sheet);
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
};

// The title's placeholder: one shimmering bar.
class SheetHeaderTitleSkeleton final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
