#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/developer/developer_console_services.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The administrators' console, opened by the settings in a modal bottom
// sheet: a top bar "Dev Console", a tab bar, and below it four tabs (local
// notifications, the preferences editor, quick actions, the backend
// session), the first selected. Each tab reads its data when it is first
// shown and keeps it while the console is open. Its texts are written here,
// not translated.
class DeveloperConsoleView final : public tk::StatelessWidget {
 public:
  static constexpr std::array<std::string_view, 4> kTabTitles{"Local notifs", "Cache Editor", "Actions rapides",
                                                              "Session"};

  explicit DeveloperConsoleView(DeveloperConsoleServices services = {}) : _services(std::move(services)) {}
  const DeveloperConsoleServices& services() const noexcept { return _services; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  DeveloperConsoleServices _services;
};

}  // namespace quorvel
