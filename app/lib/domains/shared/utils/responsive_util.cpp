/*
 * Compares the media query's size with two inclusive bounds: a height of exactly 814 is little, a
 * width of exactly 674 large.
 */
#include "app/lib/domains/shared/utils/responsive_util.hpp"

#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

bool ResponsiveUtil::isLittleHeight(tk::BuildContext& context) {
  return tk::MediaQuery::sizeOf(context).height <= kLittleHeight;
}

bool ResponsiveUtil::isLargeWidth(tk::BuildContext& context) {
  return tk::MediaQuery::sizeOf(context).width >= kLargeWidth;
}

}  // namespace quorvel
