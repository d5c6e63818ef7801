#pragma once

#include <optional>
#include <string>
#include <utility>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace vorlix::native {

struct InAppMessageImageOptions {
  tk::BoxFit fit = tk::BoxFit::cover;
  // The picture keeps its proportions within the width it gets, up to this height.
  std::optional<double> maxHeight;
  double cornerRadius = 0;
  // Room below the loaded picture.
  double gapBelow = 0;
  // Shown while the image loads and after it failed; none: nothing.
  tk::Callback<tk::WidgetPtr()> placeholder;
  // Taps count only on the loaded picture.
  tk::VoidCallback onTap;
};

// A message's picture from its address: the image cache's loader when the UI
// has one, else the host's report on the node. Holds only its load state.
// An address other than http(s) is taken as a failed load.
class InAppMessageImage final : public tk::StatefulWidget {
 public:
  InAppMessageImage(std::string url, InAppMessageImageOptions options)
      : _url(std::move(url)), _options(std::move(options)) {}

  [[nodiscard]] const std::string& url() const noexcept { return _url; }
  [[nodiscard]] const InAppMessageImageOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;
  std::string describe() const override { return _url; }

 private:
  std::string _url;
  InAppMessageImageOptions _options;
};

}  // namespace vorlix::native
