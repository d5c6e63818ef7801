#pragma once

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The floating round "+" button; a tap plays a medium haptic first.
class AddButton final : public tk::StatelessWidget {
 public:
  static constexpr double kDiameter = 56;

  explicit AddButton(tk::VoidCallback onTap) : _onTap(std::move(onTap)) {}
  const tk::VoidCallback& onTap() const noexcept { return _onTap; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::VoidCallback _onTap;
};

}  // namespace quorvel
