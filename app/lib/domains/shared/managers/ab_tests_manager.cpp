/*
 * Settles a boolean for each known test and tells listeners about it. The remote names have to
 * arrive through updateRemoteConfigAbTests() before launchABTests() for drawn tests to take part,
 * since updating the names alone changes no value. The getters read the map in memory and not the
 * preferences, so tests read false until a launch fills them.
 */
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

ABTestsManager::Draw randomDraw() {
  // std::function copies its target; holding the engine by shared pointer makes copies continue
  // one sequence instead of repeating it.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return std::uniform_int_distribution<int>(0, 1)(*engine); };
}

}  // namespace

std::shared_ptr<ABTestsManager> ABTestsManager::instance() {
  static const auto manager = std::make_shared<ABTestsManager>(Options{});
  return manager;
}

ABTestsManager::ABTestsManager(Options options)
    : _preferences(std::move(options.preferences)),
      _draw(options.draw ? std::move(options.draw) : randomDraw()),
      _tests(std::move(options.tests)) {
  for (const auto& test : _tests) _values[test.name] = false;
}

std::vector<ABTestsManager::Test> ABTestsManager::knownTests() {
  std::vector<Test> tests;
  for (ABTests test : enumValues<ABTests>()) {
    tests.push_back({std::string(enumName(test)), test != ABTests::isShortOnboarding});
  }
  return tests;
}

void ABTestsManager::updateRemoteConfigAbTests(std::vector<std::string> names) {
  _abTests = std::move(names);
  notifyListeners();
}

void ABTestsManager::launchABTests() {
  std::shared_ptr<tk::PreferencesStore> preferences = _preferences;
  if (!preferences) {
    try {
      preferences = SharedPreferencesUtil::instance();
    } catch (const std::logic_error& error) {
      tk::Log::console("[ABTests] no preferences: {}", error.what());
    }
  }
  // Without a store nothing is drawn and the values stay as they were, but listeners are still
  // notified.
  if (preferences) {
    for (const auto& test : _tests) {
      if (!test.drawn) {
        _values[test.name] = preferences->getBool(test.name).value_or(false);
        continue;
      }
      // A test that is not enabled keeps the value it already has in memory.
      if (std::find(_abTests.begin(), _abTests.end(), test.name) == _abTests.end()) continue;
      // This tests for presence, not truth: a stored false also counts and prevents a new draw.
      if (auto stored = preferences->getBool(test.name)) {
        _values[test.name] = *stored;
        continue;
      }
      const bool value = _draw() == 0;
      // If storing fails, the drawn value still holds for this run, but a later launch that finds
      // nothing stored draws again.
      if (!preferences->setBool(test.name, value)) {
        tk::Log::console("[ABTests] {} could not be stored", test.name);
      }
      _values[test.name] = value;
    }
  }
  notifyListeners();
}

bool ABTestsManager::getValue(std::string_view name) const {
  const auto it = _values.find(name);
  return it != _values.end() && it->second;
}

std::vector<std::pair<std::string, bool>> ABTestsManager::allABTests() const {
  std::vector<std::pair<std::string, bool>> all;
  all.reserve(_tests.size());
  for (const auto& test : _tests) all.emplace_back(test.name, getValue(test.name));
  return all;
}

}  // namespace quorvel
