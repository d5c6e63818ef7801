/*
 * Stacks a chapter badge at full scale above the given title view, aligned at the start edge. The
 * column takes only the height it needs, and each build reuses the stored title view.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title_badge.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentGrandTitle::build(tk::BuildContext&) const {
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                    {SheetContentGrandTitleBadge(_number, _folderColor, 1), tk::SizedBox({.height = 8}), _child});
}

}  // namespace quorvel
