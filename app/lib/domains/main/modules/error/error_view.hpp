#pragma once

#include <string>
#include <string_view>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The page the router shows for a location it cannot open: a top bar titled
// "Erreur" and, centred, "Erreur " followed by the error.
class ErrorView final : public tk::StatelessWidget {
 public:
  explicit ErrorView(std::string text) : _text(withoutQueries(text)) {}
  // The text shown after "Erreur ".
  const std::string& text() const noexcept { return _text; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // `text` without the query of any location it names: a link may carry a
  // password there. A '?' followed by a space or ending the text is kept.
  static std::string withoutQueries(std::string_view text);

 private:
  std::string _text;
};

}  // namespace quorvel
