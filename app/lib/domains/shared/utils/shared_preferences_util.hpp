#pragma once

#include <filesystem>
#include <memory>

#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

// The app's key-value preferences, one store for the process. `init` opens
// "preferences.json" in the data directory once, before anything reads a
// preference; tests install a store of their own with `setInstance`.
class SharedPreferencesUtil {
 public:
  // Opens the store; a second call keeps the first store.
  static void init(const std::filesystem::path& dataDirectory);
  // The store kept by `init`; throws std::logic_error before it.
  static std::shared_ptr<tk::PreferencesStore> instance();
  static bool isInitialized();
  // For tests and for the start-up of a host that keeps its own store; null
  // forgets the store.
  static void setInstance(std::shared_ptr<tk::PreferencesStore> store);

 private:
  static std::shared_ptr<tk::PreferencesStore>& _sharedPrefs();
};

}  // namespace quorvel
