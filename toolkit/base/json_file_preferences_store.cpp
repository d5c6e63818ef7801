/*
 * Puts a file behind an in-memory store: the constructor loads the file into _memory, reads are
 * answered from there without touching the disk, and each change goes through change(), which
 * updates _memory and then has save() write the whole object out. A setter's result therefore
 * covers both steps. After a failed save the new value still stands in _memory, so reads return it
 * and the next successful save writes it too.
 */
#include "toolkit/base/json_file_preferences_store.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include <fstream>
#include <iterator>

#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/logger.hpp"

namespace tk {

namespace {

namespace fs = std::filesystem;

// Always yields an object: a missing file gives an empty one silently, any other obstacle gives an
// empty one after a console message.
nlohmann::json load(const fs::path& path) {
  const auto reject = [&](std::string_view why) {
    Log::console(
        fmt::format("[ERROR] JsonFilePreferencesStore: ignoring preferences file {} ({}); "
                    "starting with empty preferences",
                    path, why));
    return nlohmann::json::object();
  };
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // Tested before ec, because a missing file can set ec as well, and a first start without a file
  // is not an error to report.
  if (status.type() == fs::file_type::not_found) {
    return nlohmann::json::object();
  }
  if (ec) {
    return reject(ec.message());
  }
  if (status.type() != fs::file_type::regular) {
    return reject("not a regular file");
  }
  std::ifstream in{path, std::ios::binary};
  const std::string text{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  // A stream that did not open reads as empty text, so this check comes before parsing; otherwise
  // the message would blame the JSON.
  if (!in.is_open() || in.bad()) {
    return reject("cannot be read");
  }
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    return reject("not valid JSON");
  }
  if (!json.is_object()) {
    return reject("not a JSON object");
  }
  return json;
}

}  // namespace

// _path is declared before _memory and so is initialized first; load(_path) depends on that order,
// as the parameter has already been moved from.
JsonFilePreferencesStore::JsonFilePreferencesStore(std::filesystem::path path)
    : _path{std::move(path)}, _memory{load(_path)} {}

// When apply returns false, as setDouble does for NaN, save() is skipped and the file stays as it
// was. The getters do not take _writeMutex, so a slow write does not hold them up, and they may
// see a value before it is on disk.
template <typename Change>
bool JsonFilePreferencesStore::change(Change&& apply) {
  std::lock_guard lock{_writeMutex};
  return std::forward<Change>(apply)() && save();
}

bool JsonFilePreferencesStore::save() {
  // Invalid UTF-8 becomes U+FFFD rather than an exception.
  const auto contents = _memory.toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const auto failure = writeFileAtomically(_path, contents);
  // writeFileAtomically reports failure as a text; an empty one means success.
  if (failure.empty()) {
    return true;
  }
  Log::console(fmt::format("[ERROR] JsonFilePreferencesStore: cannot save preferences to {}: {}", _path, failure));
  return false;
}

std::optional<bool> JsonFilePreferencesStore::getBool(std::string_view key) const { return _memory.getBool(key); }

std::optional<std::int64_t> JsonFilePreferencesStore::getInt(std::string_view key) const { return _memory.getInt(key); }

std::optional<double> JsonFilePreferencesStore::getDouble(std::string_view key) const { return _memory.getDouble(key); }

std::optional<std::string> JsonFilePreferencesStore::getString(std::string_view key) const {
  return _memory.getString(key);
}

std::optional<std::vector<std::string>> JsonFilePreferencesStore::getStringList(std::string_view key) const {
  return _memory.getStringList(key);
}

bool JsonFilePreferencesStore::setBool(std::string_view key, bool value) {
  return change([&] { return _memory.setBool(key, value); });
}

bool JsonFilePreferencesStore::setInt(std::string_view key, std::int64_t value) {
  return change([&] { return _memory.setInt(key, value); });
}

bool JsonFilePreferencesStore::setDouble(std::string_view key, double value) {
  return change([&] { return _memory.setDouble(key, value); });
}

bool JsonFilePreferencesStore::setString(std::string_view key, std::string_view value) {
  return change([&] { return _memory.setString(key, value); });
}

bool JsonFilePreferencesStore::setStringList(std::string_view key, const std::vector<std::string>& value) {
  return change([&] { return _memory.setStringList(key, value); });
}

bool JsonFilePreferencesStore::remove(std::string_view key) {
  return change([&] { return _memory.remove(key); });
}

bool JsonFilePreferencesStore::containsKey(std::string_view key) const { return _memory.containsKey(key); }

std::vector<std::string> JsonFilePreferencesStore::keys() const { return _memory.keys(); }

bool JsonFilePreferencesStore::clear() {
  return change([&] { return _memory.clear(); });
}

}  // namespace tk
