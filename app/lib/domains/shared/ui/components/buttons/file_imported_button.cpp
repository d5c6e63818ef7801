/*
 * Shows a picked document as a bordered row of icon, file name and cross, and calls `onRemove` for
 * a tap on any part of it. The button only displays the path and never touches the file itself;
 * taking the document out of the screen is left to the callback.
 */
#include "app/lib/domains/shared/ui/components/buttons/file_imported_button.hpp"

#include <string>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// What follows the last "/" of the path, as the user named the document.
std::string displayedFileName(const std::filesystem::path& file) {
  const std::string path = file.string();
  // For "/tmp/a/report.pdf" the last slash is at 6 and the name starts at 7, giving "report.pdf".
  // A path without a slash is shown whole.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

tk::WidgetPtr FileImportedButton::build(tk::BuildContext& context) const {
  const tk::Color text = CustomTokens::textNormal(context);
  // The name takes all the width left by the icons and gaps, which keeps the cross at the far end;
  // a name longer than two lines is cut with an ellipsis.
  auto row = tk::Row({},
                     {tk::SvgPicture::asset(CustomImages::iconPj(), {.width = 16, .height = 16, .color = text}),
                      tk::SizedBox({.width = 12}),
                      tk::Expanded(tk::Text(displayedFileName(_options.file),
                                               CustomTextStyles::body({.color = text, .fontSize = BodyFontSizeHelper::M_regular}),
                                               {.maxLines = 2, .overflow = tk::TextOverflow::ellipsis})),
                      tk::SizedBox({.width = 12}),
                      tk::SvgPicture::asset(CustomImages::iconClose(), {.color = CustomTokens::iconSubtle(context)})});
  // The cross has no handler of its own, as the detector covers the whole box.
  return tk::GestureDetector(
      {.onTap = _options.onRemove, .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.padding = tk::EdgeInsets::all(16),
               .margin = tk::EdgeInsets::only(0, 0, 0, 8),
               .color = CustomTokens::layoutSurfaceMedium(context),
               .border = tk::Border::all(CustomTokens::borderMedium(context), 1),
               .borderRadius = tk::BorderRadius::circular(16)},
              std::move(row)));
}

}  // namespace quorvel
