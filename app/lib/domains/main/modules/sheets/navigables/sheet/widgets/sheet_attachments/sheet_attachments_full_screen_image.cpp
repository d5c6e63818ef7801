/*
 * Shows one network picture, fitted whole on a black page under a header with a back arrow, and
 * offers a helper that pushes this page. The caller gives the address; loading and failure are
 * handled by the image's own builders.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_full_screen_image.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"

namespace quorvel {

tk::WidgetPtr SheetAttachmentsFullScreenImage::build(tk::BuildContext& /*context*/) const {
  // The header keeps its own height and the picture gets the remaining space through Expanded.
  // White is set for the arrow, spinner and mark because the page is black whatever the theme.
  return tk::Scaffold(
      {.backgroundColor = tk::colors::black},
      tk::SafeArea(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                              {ClassicHeader({.backIcon = CustomImages::iconArrowLeft(),
                                              .backIconColor = tk::colors::white,
                                              .padding = tk::EdgeInsets::symmetric(16, 8)}),
                               tk::Expanded(tk::Center(tk::Image::network(
                                   _address, {.fit = tk::BoxFit::contain,
                                              .loadingBuilder =
                                                  [](tk::BuildContext&) {
                                                    return tk::WidgetPtr(
                                                        tk::CircularProgressIndicator({.color = tk::colors::white}));
                                                  },
                                              .errorBuilder =
                                                  [](tk::BuildContext&) {
                                                    // Takes the picture's place inside the page, so the
                                                    // back arrow stays usable after a failed load.
                                                    return tk::WidgetPtr(tk::SvgPicture::asset(
                                                        CustomImages::iconImage(),
                                                        {.width = 48, .height = 48, .color = tk::colors::white}));
                                                  }})))})));
}

// The builder runs later, so it holds its own copy of the address rather than a reference to the
// parameter. The page returns no value to the caller: the bool of the push is dropped.
tk::Future<void> SheetAttachmentsFullScreenImage::open(tk::BuildContext& context, std::string address) {
  co_await tk::Navigator::push<bool>(
      context,
      {.builder = [address](tk::BuildContext&) { return tk::WidgetPtr(SheetAttachmentsFullScreenImage(address)); },
       .name = "sheetAttachmentImage"});
}

}  // namespace quorvel
