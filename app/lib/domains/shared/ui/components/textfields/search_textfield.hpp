#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SearchTextfieldOptions {
  std::string hintText;
  tk::Callback<void(const std::string&)> onChanged;  // every edit, the empty text included
};

// The rounded search bar with its magnifier.
class SearchTextfield final : public tk::StatelessWidget {
 public:
  explicit SearchTextfield(SearchTextfieldOptions options) : _options(std::move(options)) {}
  const SearchTextfieldOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SearchTextfieldOptions _options;
};

}  // namespace quorvel
