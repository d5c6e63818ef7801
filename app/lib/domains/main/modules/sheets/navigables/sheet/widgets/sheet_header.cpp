/*
 * Builds the sheet screen's header: a gradient in the folder's colour behind the top bar, the
 * title and the tab toggle. Taps in the top bar go through handlers that first check that the
 * state is still in the tree, then leave the screen, share the sheet's link or open its options.
 * Sharing and options depend on services found through the context and do nothing when these are
 * absent. The link is put together by static methods, which need no header instance.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header.hpp"

#include <cstdlib>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_parts.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header_title.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_toggle.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/contracts/url_sharer.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"

namespace quorvel {

namespace sheet_header_detail {

// Without a folders manager the sheet looks its folder up in an empty list. A folder that has no
// colour gives mimosa, so the gradient always has a colour to start from.
FolderColor folderColorOf(tk::BuildContext& context, const ReviewSheet& sheet) {
  auto* folders = context.maybeRead<ReviewSheetFoldersManager>();
  const auto folder = sheet.getFolder(folders != nullptr ? folders->folders() : std::vector<ReviewSheetFolder>{});
  return folder.colorInfo().value_or(FolderColor::mimosa);
}

// The tap area stays 24 by 24 whatever the icon size, so a smaller icon does not shrink it.
tk::WidgetPtr topIconItem(const std::string& icon, std::function<void()> onTap, double iconSize = 24) {
  return tk::GestureDetector({.onTap =
                                  [onTap = std::move(onTap)] {
                                    tk::HapticFeedback::mediumImpact();
                                    if (onTap) onTap();
                                  },
                              .behavior = tk::HitTestBehavior::opaque},
                             tk::SizedBox({.width = 24, .height = 24},
                                          tk::SvgPicture::asset(icon, {.width = iconSize,
                                                                       .height = iconSize,
                                                                       .color = tk::Color(SheetHeader::kIconColor)})));
}

// Has no fields of its own: builds and taps read the current widget, so a sheet or tab replaced by
// a rebuild is picked up.
class SheetHeaderState final : public tk::State<SheetHeader> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto gradient = basicGradient(folderColorOf(context, widget().sheet()));
    // The gradient spans the full width while the content stops at 674: on a 1000 wide screen it
    // is centred with 163 on either side. The safe area lies inside the box, so the colour also
    // fills the top inset.
    return tk::Box(
        {.width = tk::kInfinity,
         .gradient = tk::LinearGradient{.begin = tk::Alignment::topCenter(),
                                        .end = tk::Alignment::bottomCenter(),
                                        .colors = {tk::Color(gradient.top), tk::Color(gradient.bottom)}}},
        tk::SafeArea({.bottom = false},
                     tk::Align({.alignment = tk::Alignment::topCenter()},
                               tk::ConstrainedBox(tk::BoxConstraints{.maxWidth = 674},
                                                  tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                              .mainAxisSize = tk::MainAxisSize::min},
                                                             {topBar(),
                                                              tk::Padding(tk::EdgeInsets::symmetric(20, 12),
                                                                          SheetHeaderTitle(widget().sheet())),
                                                              SheetToggle(widget().onTabChanged(),
                                                                          widget().currentTab())})))));
  }

 public:
  void shareSheet() {
    auto* sharer = context().maybeRead<UrlSharer>();
    if (sharer != nullptr) sharer->shareUrl(context(), SheetHeader::shareLink(widget().sheet().id()));
  }

  void openSheetSettings() {
    const auto parts = SheetViewParts::of(context());
    if (!parts.openOptionsSheet) return;
    // Captured first: the close action leaves the sheet screen after a deletion.
    std::weak_ptr<tk::Router> router;
    // Held weakly, so open options do not keep the router alive. If none was found or it is gone
    // by then, the lock fails and the close action does nothing.
    if (auto* found = tk::Router::maybeOf(context())) router = found->weak_from_this();
    // Copied now for the same reason: the action must not reach into this state, which may be gone
    // when it runs.
    auto onOpenPdf = widget().onOpenPdf();
    parts.openOptionsSheet(
        context(), widget().sheet(),
        [router] {
          if (auto r = router.lock()) r->pop();
        },
        [onOpenPdf] {
          if (onOpenPdf) onOpenPdf();
        });
  }

 private:
  tk::WidgetPtr topBar() {
    // The handlers may outlive this state, so they use the raw pointer only after the lock
    // succeeds, and the locked pointer keeps the state alive during the call. The order matters:
    // mounted() may be asked only once the lock holds, and it is still needed because a live state
    // can already have left the tree.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    auto onBack = [weak, this] {
      if (auto self = weak.lock(); self && mounted()) tk::Navigator::of(context()).pop();
    };
    return tk::Padding(tk::EdgeInsets::symmetric(20, 12),
                       tk::Row({.spacing = 20},
                               {topIconItem(CustomImages::iconChevronLeft(), onBack), tk::Spacer(),
                                topIconItem(CustomImages::iconShare(),
                                            [weak, this] {
                                              if (auto self = weak.lock(); self && mounted()) shareSheet();
                                            }),
                                topIconItem(CustomImages::iconMenuHorizontal(), [weak, this] {
                                  if (auto self = weak.lock(); self && mounted()) openSheetSettings();
                                })}));
  }
};

}  // namespace sheet_header_detail

// An unset and an empty variable both give the default. Trailing slashes are all removed, so an
// address ending in "//" joins with a path just like one ending in none.
std::string SheetHeader::webAppAddress() {
  const char* configured = std::getenv("QUORVEL_WEB_APP_ADDRESS");
  std::string address = configured != nullptr && *configured != '\0' ? configured : kDefaultWebAppAddress;
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

// Relies on the address having no trailing slash: sheet 42 gives the address followed by
// "/share/42", with a single slash between them.
std::string SheetHeader::shareLink(std::int64_t sheetId) { return webAppAddress() + "/share/" + std::to_string(sheetId); }

std::shared_ptr<tk::StateBase> SheetHeader::createState() const {
  // The state must be owned by a shared pointer, since the top bar's handlers lock a weak pointer
  // to it; otherwise that lock would fail and the buttons would do nothing beyond the haptic.
  return std::make_shared<sheet_header_detail::SheetHeaderState>();
}

}  // namespace quorvel
