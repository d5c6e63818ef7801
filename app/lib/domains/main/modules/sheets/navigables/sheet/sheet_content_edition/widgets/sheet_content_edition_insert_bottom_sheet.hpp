#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_text_type.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

struct SheetContentEditionInsertCallbacks {
  std::function<void(SheetContentEditionTextType)> onTextType;
  std::function<void()> onSeparator;
  std::function<void()> onTable;
  // The gallery and camera items run the picture import with these.
  SheetContentEditionImageImportCallbacks image;
  // Whether the editor screen is still shown; the import outlives the menu
  // and reads nothing from the screen once this says no. Without it, the
  // screen's context is asked, which needs that context to outlive the import.
  std::function<bool()> screenShown;
};

// What an item of the menu does.
enum class SheetContentEditionInsertChoice { textType, separator, table, gallery, camera };

struct SheetContentEditionInsertItemSpec {
  std::string_view labelKey;
  SheetContentEditionInsertChoice choice;
  SheetContentEditionTextType textType = SheetContentEditionTextType::paragraph;  // for text types
  bool framed = true;
};

// The ten items in menu order (left to right, row by row).
std::span<const SheetContentEditionInsertItemSpec> sheetContentEditionInsertItems();

// The space between two items of a row so that four 72-wide items fill
// `width`; 0 when the width holds less than four.
double sheetContentEditionInsertHorizontalSpacingForWidth(double width);

// Splits `items` into rows of `perRow`, the last row possibly shorter.
template <class T>
std::vector<std::vector<T>> sheetContentEditionInsertChunkItems(std::vector<T> items, std::size_t perRow = 4) {
  std::vector<std::vector<T>> rows;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % perRow == 0) rows.emplace_back();
    rows.back().push_back(std::move(items[i]));
  }
  return rows;
}

// The dark picture in a dark theme, else the light one.
const std::string& sheetContentEditionInsertAsset(tk::BuildContext& context, const std::string& dark,
                                                  const std::string& light);

// One tile of the menu: the preview (framed in the standard tile or not),
// then the translated label. A tap gives a light haptic, then the action.
class SheetContentEditionInsertBottomSheetItem final : public tk::StatelessWidget {
 public:
  static constexpr double kWidth = 72;
  static constexpr double kTileRadius = 12;

  SheetContentEditionInsertBottomSheetItem(std::string labelKey, tk::WidgetPtr preview, std::function<void()> action,
                                           bool framed)
      : _labelKey(std::move(labelKey)), _preview(std::move(preview)), _action(std::move(action)), _framed(framed) {}
  const std::string& labelKey() const noexcept { return _labelKey; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _labelKey;
  tk::WidgetPtr _preview;
  std::function<void()> _action;
  bool _framed;
};

// The items in rows of four, the rows 24 apart, the last row from the left.
class SheetContentEditionInsertBottomSheetGridLayout final : public tk::StatelessWidget {
 public:
  static constexpr double kRowSpacing = 24;

  explicit SheetContentEditionInsertBottomSheetGridLayout(std::vector<tk::WidgetPtr> items) : _items(std::move(items)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::vector<tk::WidgetPtr> _items;
};

// The insert menu in the floating frame. A text type, the separator or the
// table closes the menu, then calls back; the picture items start the import
// from `context` (the editor screen's), which runs on after the menu closed.
// Completes when the menu is gone.
tk::Future<void> showSheetContentEditionInsertBottomSheet(tk::BuildContext& context,
                                                          SheetContentEditionInsertCallbacks callbacks);

}  // namespace quorvel
