#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct AuthButtonOptions {
  std::string icon;  // SVG asset path of the provider's logo
  std::string text;  // already translated
  bool isAvailable = true;
  bool isLoading = false;
  // Tints the logo in the moderate text colour; false keeps a coloured logo as drawn.
  bool tintIcon = false;
  tk::VoidCallback onTap;
};

// One sign-in provider row. While loading it shows only a spinner; an
// unavailable provider is dimmed and explains itself with a banner when tapped.
class AuthButton final : public tk::StatefulWidget {
 public:
  static constexpr double kUnavailableOpacity = 0.1;

  explicit AuthButton(AuthButtonOptions options) : _options(std::move(options)) {}
  const AuthButtonOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;
  std::string describe() const override { return _options.text; }

 private:
  AuthButtonOptions _options;
};

}  // namespace quorvel
