#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/enums/ab_tests.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

// One boolean per A/B test. A test takes part when the remote configuration
// names it; its value is then drawn once per device (half true, half false)
// and kept in the preferences under the test's name, so the device stays in
// its group. The short-onboarding test is only read, never drawn.
class ABTestsManager final : public tk::ChangeNotifier {
 public:
  // A test the manager knows, in the order `allABTests` lists them. A test
  // that is not drawn only reads its preference (absent: false).
  struct Test {
    std::string name;
    bool drawn = true;
  };
  // Gives an integer below 2: 0 means true, 1 false.
  using Draw = std::function<int()>;

  struct Options {
    // Null: the app's preferences (SharedPreferencesUtil), read at each launch.
    std::shared_ptr<tk::PreferencesStore> preferences;
    // Null: a generator seeded at random.
    Draw draw;
    std::vector<Test> tests = knownTests();
  };

  // The process-wide manager, over the app's preferences.
  static std::shared_ptr<ABTestsManager> instance();

  explicit ABTestsManager(Options options);

  // The tests of `ABTests`; `isShortOnboarding` is not drawn.
  static std::vector<Test> knownTests();

  // The names the remote configuration enables.
  [[nodiscard]] const std::vector<std::string>& abTests() const noexcept { return _abTests; }
  // Replaces the names and notifies.
  void updateRemoteConfigAbTests(std::vector<std::string> names);
  // Fills the values from the preferences, drawing (and storing) those of
  // enabled tests met for the first time, then notifies.
  void launchABTests();

  // False for a test without a value.
  [[nodiscard]] bool getValue(ABTests test) const { return getValue(enumName(test)); }
  [[nodiscard]] bool getValue(std::string_view name) const;
  [[nodiscard]] bool isShortOnboarding() const { return getValue(ABTests::isShortOnboarding); }
  // Every known test's name with its value, in the order of the tests.
  [[nodiscard]] std::vector<std::pair<std::string, bool>> allABTests() const;

 private:
  std::shared_ptr<tk::PreferencesStore> _preferences;
  Draw _draw;
  std::vector<Test> _tests;
  std::vector<std::string> _abTests;
  std::map<std::string, bool, std::less<>> _values;
};

}  // namespace quorvel
