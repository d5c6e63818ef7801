/*
 * Writes small strings tables into a temporary folder and checks which one `Bundle` takes a text
 * from, which table names and folders it accepts, and how the main bundle is chosen. Each test
 * gets its own folder from the fixture. The main bundle is shared by the whole process, so the
 * fixture puts it back after each test.
 */
#include "platform/uikit/bundle.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ios {
namespace {

namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  BundleTest() {
    // `mkdtemp` replaces the six X's in place, so it needs a writable string rather than a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "uikit_bundle_XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
  }
  ~BundleTest() override {
    Bundle::resetMainForTests();
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor, which would end the program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((folder / relative).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before a bundle reads it.
    std::ofstream(folder / relative) << text;
  }

  fs::path folder;
};

TEST_F(BundleTest, LooksATextUpByLanguageThenBaseEnglishAndTheSharedTable) {
  write("de.lproj/T.json", R"({"a": "de a"})");
  write("de-CH.lproj/T.json", R"({"b": "ch b"})");
  write("Base.lproj/T.json", R"({"c": "base c"})");
  write("en.lproj/T.json", R"({"c": "en c", "d": "en d"})");
  write("T.json", R"({"e": "all e"})");
  const Bundle bundle(folder);
  // One locale covers two folders: "b" is only in de-CH and "a" only in de. "c" is in both Base
  // and en, and the Base text must win.
  const std::vector<tk::Locale> swiss{tk::Locale("de", "CH")};
  struct Case {
    const char* key;
    const char* expected;
  };
  for (const auto& [key, expected] : std::vector<Case>{{"b", "ch b"},
                                                       {"a", "de a"},
                                                       {"c", "base c"},
                                                       {"d", "en d"},
                                                       {"e", "all e"},
                                                       {"missing", "fallback"}}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(bundle.localizedString(key, "fallback", "T", swiss), expected);
  }
  EXPECT_EQ(bundle.localizedString("missing", "", "T", swiss), "missing") << "no value: the key";
}

TEST_F(BundleTest, OnlyAPlainTableNameOfAReadableFolderIsRead) {
  write("secret.json", R"({"k": "leaked"})");
  write("en.lproj/T.json", R"({"k": "ok"})");
  // With en.lproj as the root, "../secret" would lead to the secret.json that does exist one level
  // up, so getting "default" shows that the name was refused and not merely missing.
  const Bundle bundle(folder / "en.lproj", folder / "en.lproj");
  for (const char* table : {"../secret", "..", "", "a/b"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(bundle.localizedString("k", "default", table, {}), "default");
  }
  EXPECT_FALSE(Bundle::atPath(folder / "secret.json")) << "a file is no bundle";
  EXPECT_FALSE(Bundle::atPath(folder / "none"));
  EXPECT_EQ(Bundle::atPath(folder), Bundle(folder));
}

TEST_F(BundleTest, TheMainBundleIsTheProgramsFolderUntilTheHostSetsOne) {
  const auto program = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(Bundle::main(), Bundle(program));
  // The address of a static object in this binary, so the folder found must be the test program's
  // own.
  static const char inThisProgram = 0;
  EXPECT_EQ(Bundle::containing(&inThisProgram), Bundle(fs::canonical(program)));
  Bundle::setMain(Bundle(folder, folder / "res"));
  EXPECT_EQ(Bundle::main().resourcePath(), folder / "res");
  Bundle::resetMainForTests();
  EXPECT_EQ(Bundle::main(), Bundle(program));
}

}  // namespace
}  // namespace ios
