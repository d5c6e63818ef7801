#pragma once

#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct ScanInfoLabelOptions {
  std::string text;
  double minWidth = 220;
  double maxWidth = 220;  // a value below minWidth counts as minWidth
};

// A dark frosted pill with a one-line hint, shown over the camera image; the
// text never wraps and scales down as a whole when it does not fit.
class ScanInfoLabel final : public tk::StatelessWidget {
 public:
  static constexpr double kRadius = 26;
  static constexpr double kBlurSigma = 16;

  explicit ScanInfoLabel(ScanInfoLabelOptions options) : _options(std::move(options)) {}
  const ScanInfoLabelOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ScanInfoLabelOptions _options;
};

}  // namespace quorvel
