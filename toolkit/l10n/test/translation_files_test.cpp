/*
 * Checks the app's real translation files for equal keys, then the file loader together with
 * LocalizationService. The first test reads the files directly from a directory named by the
 * environment. The second writes its own files to a temporary directory and loads them on a
 * worker, so it waits for each future instead of for an idle loop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/l10n/localization_service.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"
#include "toolkit/l10n/translation_map.hpp"

namespace {

namespace fs = std::filesystem;
using tk::Locale;

const std::vector<Locale>& appLocales() {
  static const std::vector<Locale> locales = {Locale("fr", "FR"), Locale("fr", "CH"), Locale("en"),
                                              Locale("es"),       Locale("de"),       Locale("nl")};
  return locales;
}

// A file that cannot be opened reads as empty text, which is not valid JSON, so a missing
// translation shows up as a parse error.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// flatten() returns an ordered map, so the keys come out sorted and the order of entries in a file
// does not matter.
std::vector<std::string> keysOf(const tk::TranslationMap& map) {
  std::vector<std::string> keys;
  for (const auto& [key, text] : map.flatten()) keys.push_back(key);
  return keys;
}

TEST(TranslationFiles, EverySupportedLocaleHasAFileWithTheSameKeys) {
  const char* dir = std::getenv("QUORVEL_TRANSLATIONS_DIR");
  ASSERT_NE(dir, nullptr) << "QUORVEL_TRANSLATIONS_DIR is set by CTest";
  const tk::TranslationFileLoader loader(dir);
  auto english = tk::TranslationMap::parse(read(loader.pathOf(Locale("en"))));
  ASSERT_TRUE(english) << english.error();
  // Comparing keys alone would pass if all the files were empty objects; one known text rules that
  // out.
  EXPECT_EQ(english->text("days_mon"), "Mon");
  for (const auto& locale : appLocales()) {
    SCOPED_TRACE(locale.toLanguageTag());
    auto map = tk::TranslationMap::parse(read(loader.pathOf(locale)));
    ASSERT_TRUE(map) << map.error();
    EXPECT_EQ(keysOf(*map), keysOf(*english));
  }
}

struct FileLoaderTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  // The random name keeps test runs side by side from sharing or removing each other's files.
  fs::path dir = fs::temp_directory_path() / ("tk_l10n_" + tk::uuidV4());

  FileLoaderTest() { fs::create_directories(dir); }
  ~FileLoaderTest() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Does not call get(), so a failed load can be waited for too and the test looks at the error
  // itself.
  void settle(const tk::Future<void>& future) {
    ASSERT_TRUE(loop.runUntil([&] { return future.isDone(); }));
  }
};

TEST_F(FileLoaderTest, ReadsTheFileNamedByTheLanguageTag) {
  // The text contains a parenthesis followed by a quote, which would end a plain raw string, hence
  // the delimiter j.
  write("fr-FR.json", R"j({"days_mon": "Lundi (France)"})j");
  write("fr-CH.json", R"j({"days_mon": "Lundi (Suisse)", "n": 3})j");
  write("en.json", R"({"days_mon": "Monday"})");
  tk::LocalizationService service(std::make_shared<tk::TranslationFileLoader>(dir));
  settle(service.load(Locale("fr", "CH")));
  EXPECT_EQ(service.translate("days_mon"), "Lundi (Suisse)");
  EXPECT_EQ(service.translate("n"), "3");
  settle(service.load(Locale("en")));
  EXPECT_EQ(service.translate("days_mon"), "Monday");

  auto missing = service.load(Locale("nl"));
  settle(missing);
  EXPECT_THROW(missing.get(), std::runtime_error);
  EXPECT_EQ(service.translate("days_mon"), "Monday");
}

}  // namespace
