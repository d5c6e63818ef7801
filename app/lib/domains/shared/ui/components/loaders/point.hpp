#pragma once

#include <chrono>

#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// One dot of the points loader; its colour moves to the new one over 300 ms
// when it turns active or inactive, so the highlight seems to travel.
class Point final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 8;
  static constexpr tk::Duration kColorDuration = std::chrono::milliseconds(300);

  explicit Point(bool isActive) : _isActive(isActive) {}
  bool isActive() const noexcept { return _isActive; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  bool _isActive;
};

}  // namespace quorvel
