/*
 * Computes the bottom spacing from the caller's media query; an inset of 34 gives 54.
 */
#include "app/lib/domains/shared/ui/layout/padding_constants.hpp"

#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

double PaddingConstants::bottomComputedSafeArea(tk::BuildContext& context) {
  return tk::MediaQuery::paddingOf(context).bottom + 20;
}

}  // namespace quorvel
