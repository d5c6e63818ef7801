#pragma once

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct FlashQuizPointsOptions {
  tk::VoidCallback onTap;
  int points = 0;
  double percent = 0;  // 0..1, the filled share of the ring
};

// The flash-quiz score inside a ring that shows today's progress and moves
// from its previous value when the progress changes.
class FlashQuizPoints final : public tk::StatelessWidget {
 public:
  static constexpr double kRingRadius = 34;
  static constexpr double kRingLineWidth = 5;

  explicit FlashQuizPoints(FlashQuizPointsOptions options) : _options(std::move(options)) {}
  const FlashQuizPointsOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  FlashQuizPointsOptions _options;
};

}  // namespace quorvel
