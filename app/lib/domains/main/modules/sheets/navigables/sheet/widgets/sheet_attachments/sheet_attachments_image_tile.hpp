#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// One user image of the gallery: a tap shows it full screen, a long press
// asks whether to delete it and calls `onDelete` on yes.
class SheetAttachmentsImageTile final : public tk::StatelessWidget {
 public:
  static constexpr double kWidth = 160;
  static constexpr double kHeight = 200;

  SheetAttachmentsImageTile(std::string address, tk::VoidCallback onDelete)
      : _address(std::move(address)), _onDelete(std::move(onDelete)) {}
  const std::string& address() const noexcept { return _address; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return _address; }

 private:
  std::string _address;
  tk::VoidCallback _onDelete;
};

}  // namespace quorvel
