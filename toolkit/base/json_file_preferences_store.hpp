#pragma once

#include <filesystem>
#include <mutex>

#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace tk {

// Preferences kept in one JSON object file, read once at construction and
// rewritten atomically after every change. A file that cannot be read or
// parsed is reported once on the console and treated as empty; the next
// change replaces it.
class JsonFilePreferencesStore final : public PreferencesStore {
 public:
  explicit JsonFilePreferencesStore(std::filesystem::path path);
  JsonFilePreferencesStore(const JsonFilePreferencesStore&) = delete;
  JsonFilePreferencesStore& operator=(const JsonFilePreferencesStore&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

  [[nodiscard]] std::optional<bool> getBool(std::string_view key) const override;
  [[nodiscard]] std::optional<std::int64_t> getInt(std::string_view key) const override;
  [[nodiscard]] std::optional<double> getDouble(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const override;
  [[nodiscard]] std::optional<std::vector<std::string>> getStringList(std::string_view key) const override;

  bool setBool(std::string_view key, bool value) override;
  bool setInt(std::string_view key, std::int64_t value) override;
  bool setDouble(std::string_view key, double value) override;
  bool setString(std::string_view key, std::string_view value) override;
  bool setStringList(std::string_view key, const std::vector<std::string>& value) override;

  bool remove(std::string_view key) override;
  [[nodiscard]] bool containsKey(std::string_view key) const override;
  [[nodiscard]] std::vector<std::string> keys() const override;
  bool clear() override;

 private:
  // Applies a change to the cache, then writes the file.
  template <typename Change>
  bool change(Change&& apply);
  bool save();

  std::filesystem::path _path;
  InMemoryPreferencesStore _memory;
  // Serializes change-then-write so the file always follows the last change.
  std::mutex _writeMutex;
};

}  // namespace tk
