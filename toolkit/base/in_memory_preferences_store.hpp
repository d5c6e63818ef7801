#pragma once

#include <mutex>

#include "toolkit/base/json.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace tk {

// Preferences held in memory: the store for tests, and the cache inside
// JsonFilePreferencesStore. Thread-safe.
class InMemoryPreferencesStore final : public PreferencesStore {
 public:
  InMemoryPreferencesStore() = default;
  // Starts from a JSON object, as JsonFilePreferencesStore writes it.
  // Values of other JSON types are kept but no typed get returns them.
  explicit InMemoryPreferencesStore(nlohmann::json values);
  InMemoryPreferencesStore(const InMemoryPreferencesStore&) = delete;
  InMemoryPreferencesStore& operator=(const InMemoryPreferencesStore&) = delete;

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

  // Every value as one JSON object; doubles stay JSON floats ("2.0").
  [[nodiscard]] nlohmann::json toJson() const;

 private:
  [[nodiscard]] nlohmann::json find(std::string_view key) const;
  bool put(std::string_view key, nlohmann::json value);

  mutable std::mutex _mutex;
  nlohmann::json _values = nlohmann::json::object();
};

}  // namespace tk
