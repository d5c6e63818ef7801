#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ios {

// The app's standard user defaults, in memory: text and data values by key.
// A read of another type than the one stored gives nothing. Main thread only.
class StandardDefaults {
 public:
  using Data = std::vector<std::uint8_t>;

  static StandardDefaults& standard();

  [[nodiscard]] std::optional<Data> data(std::string_view key) const;
  [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
  void setData(std::string_view key, Data value);
  void setString(std::string_view key, std::string value);
  void removeObject(std::string_view key);
  void reset() { _values.clear(); }

 private:
  StandardDefaults() = default;
  std::map<std::string, std::variant<std::string, Data>, std::less<>> _values;
};

}  // namespace ios
