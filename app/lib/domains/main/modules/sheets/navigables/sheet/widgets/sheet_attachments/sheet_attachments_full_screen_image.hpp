#pragma once

#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A picture alone on a black page with a back arrow; a white spinner while it
// loads and a broken-image mark when it fails.
class SheetAttachmentsFullScreenImage final : public tk::StatelessWidget {
 public:
  explicit SheetAttachmentsFullScreenImage(std::string address) : _address(std::move(address)) {}
  const std::string& address() const noexcept { return _address; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // Pushes the page on the nearest navigator.
  static tk::Future<void> open(tk::BuildContext& context, std::string address);

 private:
  std::string _address;
};

}  // namespace quorvel
