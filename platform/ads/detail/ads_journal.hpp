#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform::ads::detail {

// One ads SDK's record on the device: `<name>.jsonl` in the data directory, one
// JSON object per line, each stamped with the loop clock's time ("at") and the
// installation's anonymous identifier, which is kept in `<name>_anonymous_id`
// and made on first start. A failed write is printed and the SDK goes on.
class AdsJournal {
 public:
  AdsJournal(std::filesystem::path dataDirectory, std::string_view name, std::string_view logTag);

  [[nodiscard]] const std::string& anonymousId() const { return _anonymousId; }
  [[nodiscard]] const std::filesystem::path& file() const { return _file; }

  // `fields` is an object; "at" and "anonymousId" come first.
  void append(const nlohmann::ordered_json& fields) const;

 private:
  std::filesystem::path _file;
  std::string _logTag;
  std::string _anonymousId;
};

}  // namespace platform::ads::detail
