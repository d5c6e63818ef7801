/*
 * Sizes its child to the page column at layout time, from the width the parent really offers and
 * not from the screen's.
 */
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"

#include <algorithm>

#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"

namespace quorvel {

tk::WidgetPtr AppPageColumn::build(tk::BuildContext& /*context*/) const {
  // Captures copies, not this, because the builder runs later than build.
  return tk::LayoutBuilder([alignment = _options.alignment, child = _child](tk::BuildContext&,
                                                                            const tk::BoxConstraints& constraints) {
    // Equal minimum and maximum force the exact width: 800 available gives 674, with 63 left on
    // each side when centred; 390 gives 390.
    const double width = std::min(constraints.maxWidth, AppLayout::kPageColumnWidth);
    return tk::Align({.alignment = alignment},
                     tk::ConstrainedBox({.minWidth = width, .maxWidth = width}, child));
  });
}

}  // namespace quorvel
