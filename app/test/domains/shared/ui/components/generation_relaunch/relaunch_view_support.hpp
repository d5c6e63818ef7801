/*
 * Test support for the relaunch button: it builds a small app around one button and reads back
 * what a press led to. A test puts a `RelaunchScreen` in a notifier, hands that to
 * `relaunchTestApp` and pumps the result. A press then runs `relaunchGenerationFromButton` and
 * appends its future to a vector owned by the test. Afterwards `shownBanners` reads the banners in
 * the widget tree and `loggedEvents` the calls recorded by the analytics scope, both in forms that
 * compare by value.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/generation_relaunch_button.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_generation_from_button.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::testing {

// A screen with one relaunch button that runs the button action, keeping
// every outcome for the test.
class RelaunchScreen final : public tk::StatefulWidget {
 public:
  struct Options {
    TrackedGeneration generation;
    RelaunchButtonKind kind = RelaunchButtonKind::failed;
    std::optional<std::string> emptySheetMessageKey;
    // Not owned. It has to be set before the button is pressed, because the press handler writes
    // through it, and it must outlive the screen.
    std::vector<tk::Future<RelaunchOutcome>>* outcomes = nullptr;
  };
  explicit RelaunchScreen(Options options) : _options(std::move(options)) {}
  const Options& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  Options _options;
};

class RelaunchScreenState final : public tk::State<RelaunchScreen> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    const auto& o = widget().options();
    return tk::Center(GenerationRelaunchButton({.kind = o.kind, .onPressed = [this] {
                                                  // The options are read again at the moment of the
                                                  // press instead of being captured at build time, so
                                                  // a press uses the widget the state holds by then.
                                                  const auto& w = widget().options();
                                                  // The future is stored without being waited for, so
                                                  // a test can press, pump frames while the relaunch
                                                  // is still running, and look at the outcome later.
                                                  // Two presses leave two entries, in press order.
                                                  w.outcomes->push_back(relaunchGenerationFromButton(
                                                      *this, w.generation, w.kind,
                                                      {.emptySheetMessageKey = w.emptySheetMessageKey}));
                                                }}));
  }
};

// Defined after `RelaunchScreenState` because `make_shared` needs the complete type, and inline
// because this is a header.
inline std::shared_ptr<tk::StateBase> RelaunchScreen::createState() const {
  return std::make_shared<RelaunchScreenState>();
}

// The screen held by `screen` under the managers, the app's theme, the
// translations and a root navigator; setting another screen rebuilds the
// page as a parent's rebuild would.
inline tk::WidgetPtr relaunchTestApp(tk::ThemeMode mode, std::shared_ptr<ReviewSheetsManager> sheets,
                                     std::shared_ptr<SheetRealtimeManager> realtime,
                                     std::shared_ptr<tk::Localizations> l10n, tk::ValueNotifier<tk::WidgetPtr>& screen) {
  // The closure below keeps this pointer by value. The notifier belongs to the caller and must
  // live as long as the pumped tree.
  auto* held = &screen;
  return tk::ProviderScope(
      {tk::Provide<ReviewSheetsManager>::value(std::move(sheets)),
       tk::Provide<SheetRealtimeManager>::value(std::move(realtime))},
      themedTestApp(mode, tk::LocalizationsScope(std::move(l10n), tk::Navigator({.home = [held](tk::BuildContext&) {
                                                   // Listening inside the navigator's home means a new
                                                   // screen is swapped in below the navigator, without
                                                   // building the whole app again.
                                                   return tk::WidgetPtr(tk::ValueListenableBuilder<tk::WidgetPtr>(
                                                       *held, [](tk::BuildContext&, const tk::WidgetPtr& w) { return w; }));
                                                 }}))));
}

struct ShownBanner {
  std::string text;
  BannerType type;
  friend bool operator==(const ShownBanner&, const ShownBanner&) = default;
  // Lets a failed comparison print the banner's type and text instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const ShownBanner& b) {
    return out << enumName(b.type) << ": " << b.text;
  }
};

inline std::vector<ShownBanner> shownBanners(const tk::testing::WidgetTester& tester) {
  std::vector<ShownBanner> shown;
  for (auto* element : tester.findAll(tk::find::byType<CustomBanner>())) {
    // The cast relies on the finder having already selected elements by this widget type.
    const auto& banner = static_cast<const CustomBanner&>(element->widget()).options();
    shown.push_back({banner.text, banner.type});
  }
  return shown;
}

// The product-analytics events logged so far, as names with plain JSON properties.
inline std::vector<std::pair<std::string, nlohmann::json>> loggedEvents(const AnalyticsTestScope& analytics) {
  std::vector<std::pair<std::string, nlohmann::json>> events;
  for (const auto& call : analytics.analytics->calls()) {
    // An event without properties becomes JSON null, which does not compare equal to an empty
    // object, so a test can tell the two apart.
    events.emplace_back(call.name, call.properties ? nlohmann::json(*call.properties) : nlohmann::json());
  }
  return events;
}

}  // namespace quorvel::testing
