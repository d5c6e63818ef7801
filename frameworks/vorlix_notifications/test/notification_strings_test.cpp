/*
 * Checks how the notification texts are looked up and how their resource bundle is found, using
 * real folders on disk. The lookup cases write small JSON tables into temporary folders, wrap the
 * folders in ios::Bundle and compare the text that comes back. The bundle search is checked by
 * adding candidate folders one at a time. The last test reads the shipped tables from the folder
 * named by VORLIX_NOTIFICATIONS_STRINGS, so that variable has to be set for the run.
 */
#include "frameworks/vorlix_notifications/notification_strings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/base/json.hpp"

namespace vorlix::native {
namespace {

namespace fs = std::filesystem;
using Strings = NotificationStrings;

// A folder of its own, removed with everything in it.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vorlix_strings_XXXXXX").string();
    // mkdtemp fills in the six X characters in place and creates the folder, so the pattern must
    // be a writable string, and two Folder objects never share a path.
    _path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ignored;
    // The error_code overload reports file errors through its argument, which matters in a
    // destructor: an exception leaving it would end the program.
    fs::remove_all(_path, ignored);
  }
  // A copy would hold the same path, and the first of the two destroyed would delete the folder
  // under the other.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  [[nodiscard]] const fs::path& path() const { return _path; }
  // Writes `text` at `relative`, making the folders on the way.
  void write(const fs::path& relative, const std::string& text) const {
    // An ofstream does not create missing folders, so without this step the write would silently
    // produce no file.
    fs::create_directories((_path / relative).parent_path());
    std::ofstream(_path / relative) << text;
  }
  void table(const std::string& language, const std::string& json) const {
    write(language + ".lproj/VorlixNotifications.json", json);
  }

 private:
  fs::path _path;
};

std::vector<tk::Locale> languages(std::initializer_list<const char*> tags) {
  std::vector<tk::Locale> out;
  for (const char* tag : tags) out.push_back(*tk::Locale::parse(tag));
  return out;
}

TEST(NotificationStrings, TheHostsTextComesFirstThenTheFrameworksThenTheDefault) {
  Folder framework;
  framework.table("en", R"({"notifications.cta_open": "Open it"})");
  framework.table("fr", R"({"notifications.cta_open": "Ouvrir"})");
  struct Case {
    const char* name;
    std::optional<std::string> hostTable;  // the host's "en" table
    std::vector<tk::Locale> languages;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"host defines it", R"({"notifications.cta_open": "Los"})", languages({"en"}), "Los"},
      {"host table without the key", R"({"other": "x"})", languages({"en"}), "Open it"},
      {"host text empty", R"({"notifications.cta_open": ""})", languages({"en"}), "Open it"},
      {"host text is the key", R"({"notifications.cta_open": "notifications.cta_open"})", languages({"en"}),
       "Open it"},
      {"host text not a text", R"({"notifications.cta_open": 3})", languages({"en"}), "Open it"},
      {"host table not JSON", "{not json", languages({"en"}), "Open it"},
      {"no host table", std::nullopt, languages({"en"}), "Open it"},
      {"framework in the region's language", std::nullopt, languages({"fr-CH"}), "Ouvrir"},
      {"first preferred language the bundle has", std::nullopt, languages({"it", "fr"}), "Ouvrir"},
      {"no language of the bundle: English", std::nullopt, languages({"it"}), "Open it"},
      // The host's English table answers before the framework's French one.
      {"host in English, framework in French", R"({"notifications.cta_open": "Go"})", languages({"fr"}), "Go"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder host;
    // The host folder is new for each case, so a table from one case can't answer for the next;
    // without a hostTable it stays empty.
    if (c.hostTable) host.table("en", *c.hostTable);
    EXPECT_EQ(Strings::lookUp(Strings::kOpenKey, "Open", ios::Bundle(host.path()), ios::Bundle(framework.path()),
                              c.languages),
              c.expected);
  }

  Folder empty;
  EXPECT_EQ(Strings::lookUp(Strings::kOpenKey, "Open", ios::Bundle(empty.path()), ios::Bundle(empty.path() / "none"),
                            languages({"fr"})),
            "Open")
      << "no table anywhere gives the default";
}

TEST(NotificationStrings, TheResourceBundleIsTheFirstFolderHoldingOneElseTheCodesFolder) {
  Folder code;
  Folder resources;
  Folder hostFolder;
  const auto bundleIn = [](const Folder& f) {
    f.write("VorlixNotifications.bundle/en.lproj/VorlixNotifications.json", "{}");
  };
  // Built once, before any bundle folder exists, and reused below, so the expectations hold only
  // if the search looks at the disk anew on each call.
  const ios::Bundle host(hostFolder.path(), resources.path());

  EXPECT_EQ(Strings::locateResourceBundle(ios::Bundle(code.path()), host), ios::Bundle(code.path()));
  EXPECT_EQ(Strings::locateResourceBundle(ios::Bundle(code.path()), ios::Bundle(hostFolder.path(), "/nonexistent")),
            ios::Bundle(code.path()))
      << "a host resource folder that does not exist is passed over";
  // Bundles are added from the lowest place in the search order to the highest, so each new one
  // must win over those already there: the host's folder, then its resources, then the code's
  // folder.
  bundleIn(hostFolder);
  EXPECT_EQ(Strings::locateResourceBundle(ios::Bundle(code.path()), host),
            ios::Bundle(hostFolder.path() / "VorlixNotifications.bundle"));
  bundleIn(resources);
  EXPECT_EQ(Strings::locateResourceBundle(ios::Bundle(code.path()), host),
            ios::Bundle(resources.path() / "VorlixNotifications.bundle"));
  bundleIn(code);
  EXPECT_EQ(Strings::locateResourceBundle(ios::Bundle(code.path()), host),
            ios::Bundle(code.path() / "VorlixNotifications.bundle"));

  // A file of that name is no bundle.
  Folder other;
  other.write("VorlixNotifications.bundle", "not a folder");
  EXPECT_EQ(Strings::locateResourceBundle(ios::Bundle(other.path()), ios::Bundle(other.path())),
            ios::Bundle(other.path()));
}

TEST(NotificationStrings, TheShippedBundleTranslatesOpenInEveryLanguageAndLiesBesideTheCode) {
  const char* shipped = std::getenv("VORLIX_NOTIFICATIONS_STRINGS");
  ASSERT_NE(shipped, nullptr);
  std::size_t languagesSeen = 0;
  for (const auto& entry : fs::directory_iterator(shipped)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path() / "VorlixNotifications.json");
    // With exceptions off, a missing or malformed file parses to a discarded value, which is not
    // an object, so a stray entry without a table fails below.
    const auto table = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(table.is_object());
    // Has to stop the test when the key is missing, because operator[] on a const JSON object
    // requires the key to exist.
    ASSERT_TRUE(table.contains(Strings::kOpenKey));
    EXPECT_FALSE(table[std::string(Strings::kOpenKey)].get<std::string>().empty());
    ++languagesSeen;
  }
  // Without this an empty folder would pass, as the loop would have checked nothing.
  EXPECT_GE(languagesSeen, 1U);

  // This program holds the framework's code; the build puts the bundle beside it.
  const auto& located = Strings::resourceBundle();
  EXPECT_EQ(located.bundlePath().filename(), "VorlixNotifications.bundle");
  EXPECT_EQ(located.localizedString(Strings::kOpenKey, "Open", Strings::kTable, languages({"fr-FR"})), "Ouvrir");
  EXPECT_EQ(&located, &Strings::resourceBundle()) << "located once";
}

}  // namespace
}  // namespace vorlix::native
