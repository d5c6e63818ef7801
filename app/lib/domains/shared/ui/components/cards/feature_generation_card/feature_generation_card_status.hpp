#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/widget.hpp"

namespace quorvel {

class FeatureGenerationCard;

// How the card's outer frame or inner box is painted.
struct FeatureGenerationCardDecoration {
  std::optional<tk::Color> color;
  std::optional<tk::LinearGradient> gradient;
  std::optional<tk::Border> border;
  tk::BorderRadius borderRadius;
  std::vector<tk::BoxShadow> shadows;
  friend bool operator==(const FeatureGenerationCardDecoration&, const FeatureGenerationCardDecoration&) = default;
};

// One state of a feature's generation card (not started, in progress,
// failed...): everything the card draws comes from here. The card may ask
// more than once in one build, so answers must not change between calls.
// A block that returns nothing is left out with its spacing.
class FeatureGenerationCardStatus {
 public:
  static constexpr double kFrameWidth = 2;
  static constexpr double kImageToContentSpacing = 16;
  static constexpr double kSpacingBeforeAdditionalBlock = 24;
  static constexpr double kTitleToDescriptionSpacing = 2;

  FeatureGenerationCardStatus() = default;
  virtual ~FeatureGenerationCardStatus() = default;

  // The card this status belongs to, set once when the card is made. Only a
  // weak link: the card owns its status, and copies of the card's value must
  // not leave a dangling pointer behind.
  [[nodiscard]] std::weak_ptr<const FeatureGenerationCard> parent() const { return _parent; }

  // In the order the card asks.
  virtual FeatureGenerationCardDecoration getGradientBoxDecoration(tk::BuildContext& context) const;
  virtual double getFrameWidth() const { return kFrameWidth; }
  virtual FeatureGenerationCardDecoration getInnerBoxDecoration(tk::BuildContext& context) const;
  virtual tk::EdgeInsets getPadding() const { return tk::EdgeInsets::all(32); }
  virtual tk::WidgetPtr getImageBlock(tk::BuildContext& /*context*/) const { return nullptr; }
  virtual double getImageToContentSpacing() const { return kImageToContentSpacing; }
  virtual tk::WidgetPtr getLeadingBlock() const { return nullptr; }
  virtual tk::CrossAxisAlignment getTextsAlignment() const { return tk::CrossAxisAlignment::center; }
  virtual tk::WidgetPtr getTitleBlock(tk::BuildContext& /*context*/) const { return nullptr; }
  virtual tk::WidgetPtr getDescriptionBlock(tk::BuildContext& /*context*/) const { return nullptr; }
  virtual double getTitleToDescriptionSpacing() const { return kTitleToDescriptionSpacing; }
  virtual tk::WidgetPtr getTrailingBlock(tk::BuildContext& /*context*/) const { return nullptr; }
  virtual tk::WidgetPtr getAdditionalBlock(tk::BuildContext& /*context*/) const { return nullptr; }
  virtual double getSpacingBeforeAdditionalBlock() const { return kSpacingBeforeAdditionalBlock; }

 protected:
  FeatureGenerationCardStatus(const FeatureGenerationCardStatus&) = default;
  FeatureGenerationCardStatus& operator=(const FeatureGenerationCardStatus&) = default;

 private:
  friend class FeatureGenerationCard;
  std::weak_ptr<const FeatureGenerationCard> _parent;
};

}  // namespace quorvel
