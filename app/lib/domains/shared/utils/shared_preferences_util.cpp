/*
 * Keeps one shared store behind a function-local static, created empty on first use, which the
 * other methods read or replace. init must run, or setInstance install a store, before instance is
 * called.
 */
#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"

#include <stdexcept>

#include "toolkit/base/json_file_preferences_store.hpp"

namespace quorvel {

std::shared_ptr<tk::PreferencesStore>& SharedPreferencesUtil::_sharedPrefs() {
  static std::shared_ptr<tk::PreferencesStore> store;
  return store;
}

void SharedPreferencesUtil::init(const std::filesystem::path& dataDirectory) {
  // A store installed earlier with setInstance also counts, so init does not replace it.
  if (_sharedPrefs()) return;
  _sharedPrefs() = std::make_shared<tk::JsonFilePreferencesStore>(dataDirectory / "preferences.json");
}

std::shared_ptr<tk::PreferencesStore> SharedPreferencesUtil::instance() {
  if (!_sharedPrefs()) throw std::logic_error("SharedPreferencesUtil.instance read before init");
  return _sharedPrefs();
}

bool SharedPreferencesUtil::isInitialized() { return _sharedPrefs() != nullptr; }

void SharedPreferencesUtil::setInstance(std::shared_ptr<tk::PreferencesStore> store) {
  _sharedPrefs() = std::move(store);
}

}  // namespace quorvel
