/*
 * Builds a new gradient from the source's colours, in their order, and leaves the source itself
 * unchanged.
 */
#include "app/lib/domains/shared/ui/theme/custom_gradients.hpp"

namespace quorvel {

tk::LinearGradient CustomGradients::customAlignment(const tk::LinearGradient& gradient, tk::Alignment begin,
                                                    tk::Alignment end) {
  return tk::LinearGradient{.begin = begin, .end = end, .colors = gradient.colors};
}

}  // namespace quorvel
