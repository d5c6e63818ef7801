/*
 * Builds the shared keyword chip from one fixed keyword, keeping no state of its own.
 */
#include "app/lib/domains/main/modules/maintenance/maintenance_keyword_badge.hpp"

#include "app/lib/domains/shared/ui/components/blocks/keyword_chip_badge.hpp"

namespace quorvel {

tk::WidgetPtr MaintenanceKeywordBadge::build(tk::BuildContext&) const { return KeywordChipBadge(kKeyword); }

}  // namespace quorvel
