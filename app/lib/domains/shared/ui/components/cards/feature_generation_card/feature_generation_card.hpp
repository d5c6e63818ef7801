#pragma once

#include <memory>
#include <utility>

#include "app/lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card_status.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The frame every AI-generation card of a sheet shares: an outer decorated
// frame, an inner box, and image, content row (leading, texts, trailing) and
// additional blocks, all asked of its status. A tap anywhere calls `onTap`,
// except on a control inside a block, which runs its own action.
//
// Cards are made with `FeatureGenerationCard::make<Card>(...)`, which links the
// status back to the card it belongs to; a feature's card type forwards the
// `Made` token its constructor receives.
class FeatureGenerationCard : public tk::StatefulWidget {
 public:
  // Only `make` can produce one, so no card exists with an unlinked status.
  class Made {
    friend class FeatureGenerationCard;
    Made() = default;
  };

  template <class Card = FeatureGenerationCard, class... Args>
  static std::shared_ptr<const Card> make(Args&&... args) {
    auto card = std::make_shared<const Card>(Made{}, std::forward<Args>(args)...);
    link(card);
    return card;
  }

  FeatureGenerationCard(Made, std::shared_ptr<FeatureGenerationCardStatus> status, tk::VoidCallback onTap)
      : _status(status ? std::move(status) : std::make_shared<FeatureGenerationCardStatus>()),
        _onTap(std::move(onTap)) {}

  [[nodiscard]] const FeatureGenerationCardStatus& status() const noexcept { return *_status; }
  [[nodiscard]] const tk::VoidCallback& onTap() const noexcept { return _onTap; }

  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  static void link(const std::shared_ptr<const FeatureGenerationCard>& card) { card->_status->_parent = card; }

  std::shared_ptr<FeatureGenerationCardStatus> _status;
  tk::VoidCallback _onTap;
};

}  // namespace quorvel
