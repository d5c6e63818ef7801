/*
 * Describes the placeholder as plain data in `lines()`, which the state's `build` hands to a
 * `LinesLoader` inside a padded page column.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_loader.hpp"

#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

namespace sheet_loader_detail {

class SheetLoaderState final : public tk::State<SheetLoader> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    return AppPageColumn(tk::Padding(tk::EdgeInsets::symmetric(20, 24), LinesLoader({.items = SheetLoader::lines()})));
  }
};

}  // namespace sheet_loader_detail

std::vector<LineLoaderItem> SheetLoader::lines() {
  constexpr double full = tk::kInfinity;
  // One line of body text, used six times. It takes 14 + 10 = 24 of height, so a paragraph of
  // three takes 72. The radius is half the height, as in the 22-high heading bars, which gives
  // round ends.
  const LineLoaderItem text{.height = 14, .width = full, .radius = 7, .bottomMargin = 10};
  return {{.height = 120, .width = full, .radius = 16, .bottomMargin = 24},
          {.height = 22, .width = 180, .radius = 11, .bottomMargin = 20},
          text,
          text,
          text,
          {.height = 22, .width = 240, .radius = 11, .bottomMargin = 20},
          text,
          text,
          text};
}

std::shared_ptr<tk::StateBase> SheetLoader::createState() const {
  return std::make_shared<sheet_loader_detail::SheetLoaderState>();
}

}  // namespace quorvel
