/*
 * Keeps each preference in a file named after its key, with the type on the first line and the raw
 * value after it. Writes that fail are held in _unsaved, which reads consult before the disk, so
 * the running program still sees its latest change. An empty entry there stands for a removal that
 * failed and hides the file. The typed getters and setters are thin layers over read() and
 * write(), and mapString() offers long strings without copying them from the file. _mutex guards
 * _unsaved and is also held while files are written or removed.
 */
#include "toolkit/base/directory_preferences_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace tk {

namespace {

namespace fs = std::filesystem;

// These words are stored in the files, so changing one makes existing values of that type
// unreadable. They must not contain a newline, and "string" with its newline has to fit the 16
// bytes mapString() examines.
constexpr std::string_view kString = "string";
constexpr std::string_view kInt = "int";
constexpr std::string_view kBool = "bool";
constexpr std::string_view kDouble = "double";
constexpr std::string_view kList = "list";

std::optional<nlohmann::json> parseJson(std::string_view text) {
  // With exceptions off, a syntax error comes back as a discarded value, which must not be used as
  // JSON.
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace

DirectoryPreferencesStore::DirectoryPreferencesStore(std::filesystem::path directory)
    : _directory(std::move(directory)) {}

bool DirectoryPreferencesStore::isValidKey(std::string_view key) {
  // A key is used directly as a file name. With '/' excluded below and no leading dot, it cannot
  // name another directory, "." or "..".
  if (key.empty() || key.size() > 200 || key.front() == '.') return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::optional<DirectoryPreferencesStore::Entry> DirectoryPreferencesStore::read(std::string_view key) const {
  if (!isValidKey(key)) return std::nullopt;
  {
    // The lock covers only the lookup, so a slow disk read does not hold up other threads. A
    // pending removal is returned as nullopt, just like a missing key.
    std::lock_guard lock{_mutex};
    if (auto it = _unsaved.find(key); it != _unsaved.end()) return it->second;
  }
  const auto path = _directory / std::string(key);
  std::ifstream in{path, std::ios::binary};
  if (!in.is_open()) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::streamoff>(in.tellg());
  in.seekg(0, std::ios::beg);
  Entry entry;
  // Reaching the end of the file here means the type line has no newline, so the file is not a
  // valid entry. An empty value still passes, as its newline is present. For "int" and "42" the
  // size is 6, and 6 - (3 + 1) leaves 2 bytes of value.
  if (size < 0 || !std::getline(in, entry.type) || in.eof()) return std::nullopt;
  // Values may be megabytes: read once, straight into the value, with room
  // for parsers that read a little past the end (simdjson) so that they
  // need no copy of their own.
  const auto length = static_cast<std::size_t>(size - static_cast<std::streamoff>(entry.type.size() + 1));
  entry.value.reserve(length + kReadPadding);
  entry.value.resize(length);
  in.read(entry.value.data(), static_cast<std::streamsize>(length));
  // The file may have become shorter since its size was taken; a partial value is not returned.
  if (in.gcount() != static_cast<std::streamsize>(length)) return std::nullopt;
  return entry;
}

// A view of mapped pages stays valid when ownership moves, but a short string is stored inside the
// string object itself, so a view of _copy must be taken anew. This initializer reads the new
// _base and _copy, which therefore have to be declared before _text.
DirectoryPreferencesStore::MappedText::MappedText(MappedText&& other) noexcept
    : _base(std::exchange(other._base, nullptr)),
      _length(std::exchange(other._length, 0)),
      _copy(std::move(other._copy)),
      _text(_base != nullptr ? other._text : std::string_view(_copy)) {
  other._text = {};
}

DirectoryPreferencesStore::MappedText& DirectoryPreferencesStore::MappedText::operator=(MappedText&& other) noexcept {
  // On self-assignment the munmap below would release the pages the object still refers to.
  if (this != &other) {
    if (_base != nullptr) ::munmap(_base, _length);
    _base = std::exchange(other._base, nullptr);
    _length = std::exchange(other._length, 0);
    _copy = std::move(other._copy);
    _text = _base != nullptr ? other._text : std::string_view(_copy);
    other._text = {};
  }
  return *this;
}

DirectoryPreferencesStore::MappedText::~MappedText() {
  // _base is null for values held in _copy and for moved-from objects, so each mapping is released
  // once.
  if (_base != nullptr) ::munmap(_base, _length);
}

std::optional<DirectoryPreferencesStore::MappedText> DirectoryPreferencesStore::mapString(std::string_view key) const {
  if (!isValidKey(key)) return std::nullopt;
  {
    std::lock_guard lock{_mutex};
    if (auto it = _unsaved.find(key); it != _unsaved.end()) {
      // Either the key is waiting to be removed or it holds another type.
      if (!it->second || it->second->type != kString) return std::nullopt;
      MappedText held;
      // Room for the padding is reserved before the value is copied in, so that a parser can read
      // past the end here as it can in a mapped file.
      held._copy.reserve(it->second->value.size() + kReadPadding);
      held._copy = it->second->value;
      // This view points into the local object; the move constructor aims it at the new copy when
      // the value is returned.
      held._text = held._copy;
      return held;
    }
  }
  const auto path = _directory / std::string(key);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct ::stat info {};
  char head[16] = {};
  const bool readable = ::fstat(fd, &info) == 0 && ::pread(fd, head, sizeof head, 0) > 0;
  const std::string_view header(head, sizeof head);
  // The buffer starts zeroed, so a file shorter than 16 bytes cannot show a newline it does not
  // have. For a string the newline is at index 6.
  const auto newline = header.find('\n');
  if (!readable || newline == std::string_view::npos || header.substr(0, newline) != kString) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // Mappings consist of whole pages, so the length is rounded up. With 4096-byte pages, 5000 bytes
  // of text and padding give (5000 + 4095) / 4096 = 2 pages, or 8192 bytes.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  MappedText mapped;
  // Zero pages first, then the file over their start: the padding after the
  // text is readable even when the file ends at a page boundary. The file's
  // pages are mapped at once, not faulted in one by one.
  mapped._length = (size + kReadPadding + page - 1) / page * page;
  void* base = ::mmap(nullptr, mapped._length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    ::close(fd);
    return std::nullopt;
  }
  // From here on the destructor of mapped releases the region, including on the failed return
  // below.
  mapped._base = base;
  // MAP_FIXED replaces whatever is at that address, which is acceptable only because the region
  // was just reserved above. The mapping outlives the descriptor, so it can be closed right away.
  const bool fileMapped =
      ::mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) != MAP_FAILED;
  ::close(fd);
  if (!fileMapped) return std::nullopt;
  // Skips the type line: in a 10-byte file "string", newline, "abc", the newline is at 6 and 10 -
  // 6 - 1 leaves 3.
  mapped._text = std::string_view(static_cast<const char*>(base) + newline + 1, size - newline - 1);
  return mapped;
}

bool DirectoryPreferencesStore::write(std::string_view key, std::string_view type, std::string_view value) {
  if (!isValidKey(key)) return false;
  std::string contents;
  contents.reserve(type.size() + 1 + value.size());
  contents.append(type).append("\n").append(value);
  // Held across the file write, so that the file and _unsaved change together when several threads
  // write the same key.
  std::lock_guard lock{_mutex};
  const auto failure = writeFileAtomically(_directory / std::string(key), contents);
  if (failure.empty()) {
    _unsaved.erase(std::string(key));
    return true;
  }
  Log::console(fmt::format("[ERROR] DirectoryPreferencesStore: cannot save {}: {}", key, failure));
  // False means the value is not on disk, yet read() will return it from memory. An invalid key
  // also gives false, but nothing is kept for it.
  _unsaved.insert_or_assign(std::string(key), Entry{std::string(type), std::string(value)});
  return false;
}

std::optional<bool> DirectoryPreferencesStore::getBool(std::string_view key) const {
  auto entry = read(key);
  if (!entry || entry->type != kBool) return std::nullopt;
  if (entry->value == "true") return true;
  if (entry->value == "false") return false;
  return std::nullopt;
}

std::optional<std::int64_t> DirectoryPreferencesStore::getInt(std::string_view key) const {
  auto entry = read(key);
  if (!entry || entry->type != kInt) return std::nullopt;
  auto json = parseJson(entry->value);
  if (!json || !json->is_number_integer()) return std::nullopt;
  // Integers above the int64 maximum are parsed as unsigned and would turn negative in the
  // conversion, so 9223372036854775808 is refused.
  if (json->is_number_unsigned() &&
      json->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return json->get<std::int64_t>();
}

std::optional<double> DirectoryPreferencesStore::getDouble(std::string_view key) const {
  auto entry = read(key);
  if (!entry || entry->type != kDouble) return std::nullopt;
  auto json = parseJson(entry->value);
  if (!json || !json->is_number()) return std::nullopt;
  return json->get<double>();
}

std::optional<std::string> DirectoryPreferencesStore::getString(std::string_view key) const {
  auto entry = read(key);
  if (!entry || entry->type != kString) return std::nullopt;
  // Moved explicitly, since returning a member of a local object would copy a value that may be
  // megabytes long.
  return std::move(entry->value);
}

std::optional<std::vector<std::string>> DirectoryPreferencesStore::getStringList(std::string_view key) const {
  auto entry = read(key);
  if (!entry || entry->type != kList) return std::nullopt;
  auto json = parseJson(entry->value);
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& element : *json) {
    // One element of another type makes the whole list count as absent, rather than returning it
    // with gaps.
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

bool DirectoryPreferencesStore::setBool(std::string_view key, bool value) {
  return write(key, kBool, value ? "true" : "false");
}

bool DirectoryPreferencesStore::setInt(std::string_view key, std::int64_t value) {
  return write(key, kInt, std::to_string(value));
}

bool DirectoryPreferencesStore::setDouble(std::string_view key, double value) {
  // JSON has no infinity or NaN; dump() would write null, which getDouble() refuses. The earlier
  // value stays in place.
  if (!std::isfinite(value)) return false;
  return write(key, kDouble, nlohmann::json(value).dump());
}

bool DirectoryPreferencesStore::setString(std::string_view key, std::string_view value) {
  return write(key, kString, value);
}

bool DirectoryPreferencesStore::setStringList(std::string_view key, const std::vector<std::string>& value) {
  // By default dump() throws on invalid UTF-8. Here such bytes are replaced, so that list does not
  // read back identically, whereas setString() stores its bytes unchanged.
  return write(key, kList, nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool DirectoryPreferencesStore::remove(std::string_view key) {
  if (!isValidKey(key)) return false;
  std::lock_guard lock{_mutex};
  std::error_code ec;
  // A file that does not exist is not an error, so removing an absent key succeeds.
  fs::remove(_directory / std::string(key), ec);
  if (!ec) {
    _unsaved.erase(std::string(key));
    return true;
  }
  Log::console(fmt::format("[ERROR] DirectoryPreferencesStore: cannot remove {}: {}", key, ec.message()));
  // The empty entry keeps the file that is still on disk out of read(), mapString() and keys().
  _unsaved.insert_or_assign(std::string(key), std::nullopt);
  return false;
}

// Loads the whole value to answer, and accepts any type.
bool DirectoryPreferencesStore::containsKey(std::string_view key) const { return read(key).has_value(); }

std::vector<std::string> DirectoryPreferencesStore::keys() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing directory sets ec and ends the loop at once; unsaved entries are still added below.
  for (fs::directory_iterator it{_directory, ec}, end; !ec && it != end; it.increment(ec)) {
    auto name = it->path().filename().string();
    if (isValidKey(name) && it->is_regular_file()) names.push_back(std::move(name));
  }
  std::lock_guard lock{_mutex};
  // Applies the pending changes to the names on disk: an unsaved value adds its key if no file
  // exists yet, and a failed removal takes its key out.
  for (const auto& [key, entry] : _unsaved) {
    const bool listed = std::find(names.begin(), names.end(), key) != names.end();
    if (entry && !listed) names.push_back(key);
    if (!entry && listed) std::erase(names, key);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool DirectoryPreferencesStore::clear() {
  bool cleared = true;
  // remove() stands on the left of && so that it runs for every key even after one has failed. The
  // list is a copy and keys() has released the lock, which remove() takes itself.
  for (const auto& key : keys()) cleared = remove(key) && cleared;
  return cleared;
}

}  // namespace tk
