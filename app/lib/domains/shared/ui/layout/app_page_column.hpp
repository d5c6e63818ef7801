#pragma once

#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct AppPageColumnOptions {
  tk::Alignment alignment = tk::Alignment::topCenter();
};

// A page's content as one column of exactly min(available width, 674): the
// whole width on a phone, a centred column on a tablet.
class AppPageColumn final : public tk::StatelessWidget {
 public:
  AppPageColumn(AppPageColumnOptions options, tk::WidgetPtr child)
      : _options(options), _child(std::move(child)) {}
  explicit AppPageColumn(tk::WidgetPtr child) : AppPageColumn({}, std::move(child)) {}

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  AppPageColumnOptions _options;
  tk::WidgetPtr _child;
};

}  // namespace quorvel
