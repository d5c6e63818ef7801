/*
 * Picks what the header shows for the sheet's name from the sheet's status and from what the
 * previous widget showed. The state remembers whether the skeleton was due at the last update, so
 * `didUpdateWidget` can tell a name that has just arrived from one that was there already. `build`
 * then returns the skeleton, the typewriter or plain text, and the typewriter's completion
 * switches the state back to plain text.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header_title.hpp"

#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/ui/components/blocks/typewriter_text.hpp"
#include "app/lib/domains/shared/ui/components/loaders/lines_loader.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_header_title_detail {

tk::TextStyle titleStyle() {
  return CustomTextStyles::title(
      {.color = tk::Color(SheetHeaderTitle::kTitleColor), .fontSize = TitleFontSizeHelper::level2_regular});
}

class SheetHeaderTitleState final : public tk::State<SheetHeaderTitle> {
 protected:
  // Seeds the comparison for the first update. A sheet opened with its metadata done starts at
  // false, so its name is never typed out.
  void initState() override { _skeletonShownAtLastUpdate = SheetHeaderTitle::shouldShowLoadingSkeleton(widget().sheet()); }

  void didUpdateWidget(const SheetHeaderTitle&) override {
    const auto& sheet = widget().sheet();
    const bool skeleton = SheetHeaderTitle::shouldShowLoadingSkeleton(sheet);
    // Going from skeleton to done sets the reveal, while skeleton to failed shows the name as
    // plain text. An update from done to done matches neither branch, so a reveal already running
    // keeps going.
    if (skeleton) {
      _revealPending = false;
    } else if (_skeletonShownAtLastUpdate && !sheet.isFromScratch() && sheet.status().metadata() == CreationStatus::done) {
      _revealPending = true;
    }
    _skeletonShownAtLastUpdate = skeleton;
  }

  tk::WidgetPtr build(tk::BuildContext&) override {
    const auto& sheet = widget().sheet();
    if (SheetHeaderTitle::shouldShowLoadingSkeleton(sheet)) return SheetHeaderTitleSkeleton();
    if (_revealPending) {
      std::weak_ptr<tk::StateBase> weak = weak_from_this();
      return tk::keyed(tk::ValueKey(sheet.id()),
                       TypewriterText({.text = sheet.name(),
                                       .style = titleStyle(),
                                       .interval = SheetHeaderTitle::kTypingInterval,
                                       .onComplete = [weak, this] {
                                         // The lambda holds `this` as a bare pointer, so the weak
                                         // pointer must be locked before any member is touched.
                                         auto self = weak.lock();
                                         if (!self || !mounted()) return;
                                         setState([this] { _revealPending = false; });
                                       }}));
    }
    return tk::Text(sheet.name(), titleStyle());
  }

 private:
  bool _skeletonShownAtLastUpdate = false;
  bool _revealPending = false;
};

}  // namespace sheet_header_title_detail

bool SheetHeaderTitle::shouldShowLoadingSkeleton(const ReviewSheet& sheet) {
  const auto metadata = sheet.status().metadata();
  return !sheet.isFromScratch() && metadata != CreationStatus::done && metadata != CreationStatus::failed;
}

std::shared_ptr<tk::StateBase> SheetHeaderTitle::createState() const {
  return std::make_shared<sheet_header_title_detail::SheetHeaderTitleState>();
}

tk::WidgetPtr SheetHeaderTitleSkeleton::build(tk::BuildContext&) const {
  return LinesLoader({.items = {{.height = 32, .width = 220, .radius = 8, .bottomMargin = 0}}});
}

}  // namespace quorvel
