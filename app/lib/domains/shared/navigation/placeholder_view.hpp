#pragma once

#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The stand-in page of a screen whose subsystem is not built yet: it names
// the screen. Its route has already read the screen's extras.
class PlaceholderView final : public tk::StatelessWidget {
 public:
  explicit PlaceholderView(std::string screen) : _screen(std::move(screen)) {}

  [[nodiscard]] const std::string& screen() const noexcept { return _screen; }

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _screen;
};

}  // namespace quorvel
