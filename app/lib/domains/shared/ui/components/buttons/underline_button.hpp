#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// An underlined text link whose glyphs sit 3 above their own underline, which
// a plain underline cannot do: the text itself is transparent and only lends
// its underline, and the glyphs show through a text shadow shifted 3 up.
class UnderlineButton final : public tk::StatelessWidget {
 public:
  static constexpr double kLift = 3;

  UnderlineButton(std::string text, tk::VoidCallback onTap) : _text(std::move(text)), _onTap(std::move(onTap)) {}
  const std::string& text() const noexcept { return _text; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _text;
  tk::VoidCallback _onTap;
};

}  // namespace quorvel
