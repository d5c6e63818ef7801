#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct GradientClassicViewHeaderOptions {
  std::string image;  // image asset path, at its natural size
  double imageOffset = 0;  // positive downwards
  tk::WidgetPtr headerChild;  // replaces `image`
  std::optional<std::string> coachPicture;  // replaces the profile's coach
  double coachWidth = 0;
  double coachHeight = 0;
};

// The top of a full-page announcement: the gradient band, the coach portrait
// standing on its lower edge, and a picture in front of the coach. The coach
// is the signed-in user's persona (dasko without a profile); the header is
// built again when it changes.
class GradientClassicViewHeader final : public tk::StatelessWidget {
 public:
  static constexpr double kBandHeight = 276;
  static constexpr double kCoachDrop = 5;

  explicit GradientClassicViewHeader(GradientClassicViewHeaderOptions options) : _options(std::move(options)) {}
  const GradientClassicViewHeaderOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // The portrait shown: the given picture, else the profile's persona, else dasko.
  static std::string coachPictureFor(tk::BuildContext& context, const std::optional<std::string>& given);

 private:
  GradientClassicViewHeaderOptions _options;
};

}  // namespace quorvel
