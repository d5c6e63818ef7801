#include "app/lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card_status.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"

namespace quorvel {

FeatureGenerationCardDecoration FeatureGenerationCardStatus::getGradientBoxDecoration(tk::BuildContext& context) const {
  // A plain ring the width of the frame around the inner box.
  return {.color = CustomTokens::borderLow(context),
          .borderRadius = tk::BorderRadius::circular(16)};
}

FeatureGenerationCardDecoration FeatureGenerationCardStatus::getInnerBoxDecoration(tk::BuildContext&) const {
  return {.color = tk::colors::white,
          .border = tk::Border::all(tk::colors::white, 1),
          .borderRadius = tk::BorderRadius::circular(14)};
}

}  // namespace quorvel
