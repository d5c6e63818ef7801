#pragma once

#include <chrono>
#include <memory>

#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// Three dots, one highlighted at a time, moving on every 300 ms while shown;
// each new showing starts again at the first dot.
class PointsLoader final : public tk::StatefulWidget {
 public:
  static constexpr tk::Duration kStep = std::chrono::milliseconds(300);
  static constexpr double kHeight = 32;
  static constexpr double kGap = 4;

  PointsLoader() = default;
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel
