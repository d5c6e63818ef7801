#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "toolkit/base/preferences_store.hpp"

namespace tk {

// Preferences kept one file per key in a directory, for stores that hold a
// few large texts (cached documents): a read touches only its own file and a
// change rewrites only its own file (atomically), and a text is stored as its
// raw bytes, so reading it back costs a file read and no decoding.
//
// Keys name files, so only [A-Za-z0-9._-] is accepted, not starting with a
// dot and at most 200 characters; any other key is never stored (changes
// return false, reads give nothing). Nothing is held in memory except values
// whose write failed, which still hold for the rest of the session.
class DirectoryPreferencesStore final : public PreferencesStore {
 public:
  explicit DirectoryPreferencesStore(std::filesystem::path directory);
  DirectoryPreferencesStore(const DirectoryPreferencesStore&) = delete;
  DirectoryPreferencesStore& operator=(const DirectoryPreferencesStore&) = delete;

  // Spare capacity of every text read back, beyond its size.
  static constexpr std::size_t kReadPadding = 64;

  [[nodiscard]] const std::filesystem::path& directory() const { return _directory; }
  [[nodiscard]] static bool isValidKey(std::string_view key);

  [[nodiscard]] std::optional<bool> getBool(std::string_view key) const override;
  [[nodiscard]] std::optional<std::int64_t> getInt(std::string_view key) const override;
  [[nodiscard]] std::optional<double> getDouble(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const override;
  [[nodiscard]] std::optional<std::vector<std::string>> getStringList(std::string_view key) const override;

  // A text value mapped read-only from its file instead of copied: reading a
  // large cached text then costs no fresh memory. At least kReadPadding
  // readable bytes follow the text. Valid while this object lives, whatever
  // later changes the store (a change replaces the file, never writes into it).
  class MappedText {
   public:
    MappedText(MappedText&& other) noexcept;
    MappedText& operator=(MappedText&& other) noexcept;
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;
    ~MappedText();

    [[nodiscard]] std::string_view text() const { return _text; }

   private:
    friend class DirectoryPreferencesStore;
    MappedText() = default;

    void* _base = nullptr;
    std::size_t _length = 0;
    std::string _copy;  // a value held in memory (its write failed)
    std::string_view _text;
  };
  // Nothing when the key holds no text.
  [[nodiscard]] std::optional<MappedText> mapString(std::string_view key) const;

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
  // A file is one type line ("string", "int", "bool", "double", "list") and
  // the value: raw bytes for a text, JSON for the others.
  struct Entry {
    std::string type;
    std::string value;
  };

  [[nodiscard]] std::optional<Entry> read(std::string_view key) const;
  bool write(std::string_view key, std::string_view type, std::string_view value);

  std::filesystem::path _directory;
  // Entries whose last write did not reach the disk (nullopt: a failed removal).
  mutable std::mutex _mutex;
  std::map<std::string, std::optional<Entry>, std::less<>> _unsaved;
};

}  // namespace tk
