#include "toolkit/base/json_file_preferences_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace tk {

namespace {

namespace fs = std::filesystem;

std::string lastError() { return std::system_category().message(errno); }

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : _fd{fd} {}
  ~Fd() {
    if (_fd >= 0) {
      ::close(_fd);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  [[nodiscard]] int get() const { return _fd; }
  [[nodiscard]] bool valid() const { return _fd >= 0; }
  // Closes now so that a failing close can be reported.
  bool close() {
    const int fd = std::exchange(_fd, -1);
    return ::close(fd) == 0;
  }

 private:
  int _fd;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Returns an empty string on success, else what went wrong.
std::string writeAtomically(const fs::path& target, std::string_view contents) {
  const auto directory = target.has_parent_path() ? target.parent_path() : fs::path{"."};
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) {
    return fmt::format("cannot create directory {}: {}", directory, ec.message());
  }
  // A temporary in the same directory, so the rename cannot cross file systems.
  const auto bytes = randomBytes(6);
  const auto temporary = directory / fmt::format(".{}.tmp-{:02x}", target.filename().string(), fmt::join(bytes, ""));
  Fd fd{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (!fd.valid()) {
    return fmt::format("cannot create {}: {}", temporary, lastError());
  }
  std::string failure;
  if (!writeAll(fd.get(), contents)) {
    failure = fmt::format("cannot write {}: {}", temporary, lastError());
  } else if (::fsync(fd.get()) != 0) {
    failure = fmt::format("cannot sync {}: {}", temporary, lastError());
  } else if (!fd.close()) {
    failure = fmt::format("cannot close {}: {}", temporary, lastError());
  } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    failure = fmt::format("cannot rename {} to {}: {}", temporary, target, lastError());
  }
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    return failure;
  }
  // Make the rename itself durable; the data is already safe, so a failure here is not reported.
  if (Fd dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; dir.valid()) {
    ::fsync(dir.get());
  }
  return {};
}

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

JsonFilePreferencesStore::JsonFilePreferencesStore(std::filesystem::path path)
    : _path{std::move(path)}, _memory{load(_path)} {}

template <typename Change>
bool JsonFilePreferencesStore::change(Change&& apply) {
  std::lock_guard lock{_writeMutex};
  return std::forward<Change>(apply)() && save();
}

bool JsonFilePreferencesStore::save() {
  // Invalid UTF-8 becomes U+FFFD rather than an exception.
  const auto contents = _memory.toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string failure;
  try {
    failure = writeAtomically(_path, contents);
  } catch (const std::exception& e) {
    // Changes report failure through their result, never by throwing.
    failure = e.what();
  }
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
