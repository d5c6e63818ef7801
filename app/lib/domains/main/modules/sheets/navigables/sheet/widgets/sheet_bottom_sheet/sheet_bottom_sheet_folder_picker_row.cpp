/*
 * Draws one folder as a round badge with its icon, followed by its name. The folder's optional
 * colour is turned into a light and a dark shade, the first filling the badge and the second
 * tinting the icon. A tap gives haptic feedback and then hands over to the callback passed in; the
 * row itself knows nothing about navigation.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker_row.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_bottom_sheet_folder_picker_row_detail {

// The two shades belong together: the icon is drawn straight on the badge, so change them as a
// pair to keep it readable.
struct Shades {
  tk::Color light;  // the badge
  tk::Color dark;   // the icon
};

// Maps a folder's colour to its shades. A folder without a colour is treated as mimosa, so it
// looks the same as one set to mimosa.
Shades shadesOf(std::optional<FolderColor> color) {
  switch (color.value_or(FolderColor::mimosa)) {
    case FolderColor::lavanda:
      return {tk::Color(0xFFE9E0FF), tk::Color(0xFF371584)};
    case FolderColor::cucumber:
      return {tk::Color(0xFFC9F8D4), tk::Color(0xFF0C561D)};
    case FolderColor::mimosa:
      return {tk::Color(0xFFFFF2C5), tk::Color(0xFF5D4805)};
    case FolderColor::evian:
      return {tk::Color(0xFFE1EDFF), tk::Color(0xFF072A60)};
    case FolderColor::pinky:
      return {tk::Color(0xFFFEE7FF), tk::Color(0xFF59065A)};
    case FolderColor::mandarin:
      return {tk::Color(0xFFFFD6B8), tk::Color(0xFF5C2A06)};
  }
  // Reached when the value matches no case, such as an enumerator added without one. It repeats
  // the mimosa pair, so keep the two in step.
  return {tk::Color(0xFFFFF2C5), tk::Color(0xFF5D4805)};
}

}  // namespace sheet_bottom_sheet_folder_picker_row_detail

tk::WidgetPtr SheetBottomSheetFolderPickerRow::build(tk::BuildContext& context) const {
  // Looked up once per build, so badge and icon come from the same pair.
  const auto shades = sheet_bottom_sheet_folder_picker_row_detail::shadesOf(_folder.colorInfo());
  return tk::GestureDetector(
      {.onTap =
           [onTap = _onTap] {
             tk::HapticFeedback::mediumImpact();
             // Without a callback the row still vibrates but does nothing more.
             if (onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Padding(
          tk::EdgeInsets::symmetric(0, 12),
          tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center},
                  {tk::Box({.width = 32,
                            .height = 32,
                            .color = shades.light,
                            .shape = tk::BoxShape::circle,
                            .alignment = tk::Alignment::center()},
                           tk::SvgPicture::asset(_folder.icon(), {.width = 16, .height = 16, .color = shades.dark})),
                   tk::SizedBox({.width = 12}),
                   tk::Expanded(
                       tk::Text(_folder.name(), CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                        .fontSize = BodyFontSizeHelper::M_bold})))})));
}

}  // namespace quorvel
