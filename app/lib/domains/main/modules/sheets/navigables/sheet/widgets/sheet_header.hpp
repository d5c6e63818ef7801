#pragma once

#include <functional>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_state.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The top of the sheet screen on the folder's gradient: back, share and menu
// icons, the sheet's title and the tabs.
class SheetHeader final : public tk::StatefulWidget {
 public:
  static constexpr std::uint32_t kIconColor = 0xFF161614;
  // The web app's address when QUORVEL_WEB_APP_ADDRESS does not give one.
  static constexpr const char* kDefaultWebAppAddress = "https://app.quorvel.com";

  SheetHeader(ReviewSheet sheet, std::function<void(SheetTabState)> onTabChanged, std::function<void()> onOpenPdf,
              SheetTabState currentTab)
      : _sheet(std::move(sheet)),
        _onTabChanged(std::move(onTabChanged)),
        _onOpenPdf(std::move(onOpenPdf)),
        _currentTab(currentTab) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  const std::function<void(SheetTabState)>& onTabChanged() const noexcept { return _onTabChanged; }
  const std::function<void()>& onOpenPdf() const noexcept { return _onOpenPdf; }
  SheetTabState currentTab() const noexcept { return _currentTab; }

  // The web app's address (QUORVEL_WEB_APP_ADDRESS, without a trailing "/").
  static std::string webAppAddress();
  // The link that opens the sheet: "<web app>/share/<id>".
  static std::string shareLink(std::int64_t sheetId);
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
  std::function<void(SheetTabState)> _onTabChanged;
  std::function<void()> _onOpenPdf;
  SheetTabState _currentTab;
};

}  // namespace quorvel
