/*
 * Builds the closing block of a sheet as one stretched column: a band, the pictures and the source
 * files inside a 16 side margin, then the band again.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_add_images.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_source_files.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr SheetAttachments::build(tk::BuildContext& context) const {
  const auto band = [&] { return tk::Box({.height = 4, .color = CustomTokens::borderLow(context)}); };
  // The source files section is given 16 when the sheet has no picture path and 24 when it has one
  // or more. This goes by the sheet's paths, so it does not wait for the gallery to load its
  // addresses.
  return tk::Column(
      {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
      {band(),
       tk::Padding(
           tk::EdgeInsets::symmetric(16, 0),
           tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                      {tk::SizedBox({.height = 48}), SheetAttachmentsAddImages(_sheet),
                       SheetAttachmentsSourceFiles(_sheet, _sheet.userImagePaths().empty() ? 16.0 : 24.0),
                       tk::SizedBox({.height = 48})})),
       band()});
}

}  // namespace quorvel
