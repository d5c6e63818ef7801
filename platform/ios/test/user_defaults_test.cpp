/*
 * Exercises the file-backed defaults store through real files: typed reads and their coercions,
 * refused writes, changes of several keys at once, recovery from a damaged file, and two writers
 * at work together. The fixture gives each test a directory of its own and opens as many instances
 * on it as the test needs. Instances share nothing but the file, so what one writes and another
 * reads must have gone through the disk. Refusals are checked by comparing the file's text before
 * and after.
 */
#include "platform/ios/user_defaults.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "toolkit/base/crypto.hpp"

namespace ios {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Optional;

constexpr auto kSuite = "group.test.shared";

// The directory is only named here, not created; a test that needs it before the first write must
// make it. remove_all accepts a path that does not exist, so tests that write nothing clean up as
// well.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(_dir); }

  // Dereferences the result unchecked, which relies on kSuite being a name that suite() accepts.
  // Each call gives a separate instance on the same file.
  [[nodiscard]] UserDefaults open() const { return *UserDefaults::suite(_dir, kSuite); }

  // A missing file reads as an empty string, not as a failure.
  static std::string read(const fs::path& path) {
    std::ifstream in{path};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const fs::path _dir = fs::temp_directory_path() / ("platform_ios_test-" + tk::uuidV4());
};

TEST_F(UserDefaultsTest, MissingSuiteAndMissingKeysReadAsNeutralValues) {
  const auto defaults = open();
  EXPECT_EQ(defaults.object("k"), std::nullopt);
  EXPECT_EQ(defaults.string("k"), std::nullopt);
  EXPECT_FALSE(defaults.boolean("k"));
  EXPECT_EQ(defaults.integer("k"), 0);
  EXPECT_EQ(defaults.doubleValue("k"), 0.0);
  EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
  EXPECT_FALSE(fs::exists(_dir)) << "reading creates nothing";
}

// The second instance is opened before the first write, so it can see the values only by reading
// the file again at each call.
TEST_F(UserDefaultsTest, AWriteIsSeenAtOnceByAnotherInstanceAndRemoveForgetsTheKey) {
  auto host = open();
  const auto extension = open();
  ASSERT_TRUE(host.setString("text", "héllo"));
  ASSERT_TRUE(host.setInteger("n", 7));
  EXPECT_THAT(extension.string("text"), Optional(std::string{"héllo"}));
  EXPECT_EQ(extension.integer("n"), 7);

  ASSERT_TRUE(host.setInteger("n", 8));
  EXPECT_EQ(extension.integer("n"), 8) << "nothing is cached";
  ASSERT_TRUE(host.removeObject("n"));
  EXPECT_EQ(extension.object("n"), std::nullopt);
  EXPECT_EQ(extension.dictionaryRepresentation(), (json{{"text", "héllo"}}));
  EXPECT_EQ(host.file(), _dir / "group.test.shared.json");
}

// One stored value and what each typed read must make of it; asString is empty where the value has
// no text form, as for arrays and objects.
struct Coercion {
  json stored;
  std::optional<std::string> asString;
  bool asBool;
  std::int64_t asInteger;
  double asDouble;
};

// Numbers turn into integers by dropping the fraction towards zero (-2.9 gives -2) and are held at
// the 64-bit limits when too large. A boolean is true for any non-zero number, so 0.25 is true
// although its integer is 0.
TEST_F(UserDefaultsTest, TypedReadsCoerceLikeThePlatform) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kInf = std::numeric_limits<double>::infinity();
  // Strings are read as far as they make sense for the type asked. "1.5e3" is 1 as an integer,
  // which stops at the point, but 1500 as a double; ".5" has no leading digits, so it is 0 and
  // false, yet 0.5 as a double. "YES" and "true" are true without being numbers, while "inf" and
  // "0x1A" count as zero.
  const std::vector<Coercion> cases{
      {json(true), "1", true, 1, 1.0},
      {json(false), "0", false, 0, 0.0},
      {json(42), "42", true, 42, 42.0},
      {json(-3), "-3", true, -3, -3.0},
      {json(0), "0", false, 0, 0.0},
      {json(1700000000123), "1700000000123", true, 1700000000123, 1700000000123.0},
      {json(2.0), "2", true, 2, 2.0},
      {json(2.9), "2.9", true, 2, 2.9},
      {json(-2.9), "-2.9", true, -2, -2.9},
      {json(0.25), "0.25", true, 0, 0.25},
      {json(1e300), "1e+300", true, kMax, 1e300},
      {json(-1e300), "-1e+300", true, kMin, -1e300},
      {json(std::uint64_t{18446744073709551615U}), "18446744073709551615", true, kMax, 18446744073709551615.0},
      {json("focus"), "focus", false, 0, 0.0},
      {json("YES"), "YES", true, 0, 0.0},
      {json("true"), "true", true, 0, 0.0},
      {json("no"), "no", false, 0, 0.0},
      {json(""), "", false, 0, 0.0},
      {json("  42abc"), "  42abc", true, 42, 42.0},
      {json("-007"), "-007", true, -7, -7.0},
      {json("0"), "0", false, 0, 0.0},
      {json("4.7"), "4.7", true, 4, 4.7},
      {json("1.5e3"), "1.5e3", true, 1, 1500.0},
      {json(".5"), ".5", false, 0, 0.5},
      {json("99999999999999999999"), "99999999999999999999", true, kMax, 1e20},
      {json("-99999999999999999999"), "-99999999999999999999", true, kMin, -1e20},
      {json("1e999"), "1e999", true, 1, kInf},
      {json("1e-999"), "1e-999", true, 1, 0.0},
      {json("inf"), "inf", false, 0, 0.0},
      {json("0x1A"), "0x1A", false, 0, 0.0},
      {json::array({1, 2}), std::nullopt, false, 0, 0.0},
      {json::object({{"a", 1}}), std::nullopt, false, 0, 0.0},
  };
  auto defaults = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // The same key is reused, so each write also has to replace a value of another type.
    ASSERT_TRUE(defaults.set("k", c.stored));
    EXPECT_EQ(defaults.string("k"), c.asString);
    EXPECT_EQ(defaults.boolean("k"), c.asBool);
    EXPECT_EQ(defaults.integer("k"), c.asInteger);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("k"), c.asDouble);
  }
}

TEST_F(UserDefaultsTest, RefusedValuesLeaveTheFileAsItWas) {
  auto defaults = open();
  // Gives the file some content first: read() returns the same empty string for a missing file and
  // an empty one, so the comparison at the end would prove little without it.
  ASSERT_TRUE(defaults.setString("keep", "me"));
  const auto before = read(defaults.file());

  const auto nan = defaults.setDouble("x", std::nan(""));
  ASSERT_FALSE(nan);
  EXPECT_THAT(nan.error(), HasSubstr("non-finite"));
  // The infinity sits inside an array, so the check has to look into containers and not just at
  // the top value.
  EXPECT_FALSE(defaults.set("x", json::array({1.0, std::numeric_limits<double>::infinity()})));
  const auto badText = defaults.setString("x", "\xff\xfe");
  ASSERT_FALSE(badText);
  EXPECT_THAT(badText.error(), HasSubstr("UTF-8"));

  EXPECT_EQ(read(defaults.file()), before);
}

TEST_F(UserDefaultsTest, SetValuesChangesSeveralKeysInOneWriteOrNone) {
  auto defaults = open();
  ASSERT_TRUE(defaults.setValues({{"a", "x"}, {"gone", 1}, {"keep", true}}));
  // A null removes its key: "gone" disappears, "a" changes from text to a number, "b" is added,
  // and "keep", which is not mentioned, stays.
  ASSERT_TRUE(defaults.setValues({{"a", 2.5}, {"gone", nullptr}, {"b", json::array({1, 2})}}));
  EXPECT_EQ(defaults.dictionaryRepresentation(), (json{{"a", 2.5}, {"b", {1, 2}}, {"keep", true}}));

  const auto before = read(defaults.file());
  // The good "a" stands beside the bad "x", so a write that stopped halfway would show as a
  // changed "a".
  EXPECT_FALSE(defaults.setValues({{"a", 1}, {"x", std::nan("")}}));
  const auto badText = defaults.setValues({{"a", 1}, {"x", "\xff"}});
  ASSERT_FALSE(badText);
  EXPECT_THAT(badText.error(), HasSubstr("\"x\""));
  // An array is refused as a whole, since there are no keys to set.
  EXPECT_FALSE(defaults.setValues(json::array({"a", 1})));
  EXPECT_EQ(read(defaults.file()), before);
}

TEST_F(UserDefaultsTest, AnUnreadableFileReadsAsEmptyAndTheNextWriteSetsItAside) {
  const auto file = open().file();
  fs::create_directories(_dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // store reads it.
  std::ofstream{file} << "{not json";

  auto defaults = open();
  EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
  ASSERT_TRUE(defaults.setBool("b", true));
  EXPECT_EQ(defaults.dictionaryRepresentation(), (json{{"b", true}}));
  // Appending with += adds to the file name itself, giving group.test.shared.json.corrupt next to
  // the original.
  EXPECT_EQ(read(fs::path{file} += ".corrupt"), "{not json");
}

// The two writers use separate keys, w0_0 to w0_14 and w1_0 to w1_14, so 30 must remain. A writer
// that saved an old copy of the file over the other's change would leave fewer.
TEST_F(UserDefaultsTest, ConcurrentWritersKeepEachOthersKeys) {
  constexpr int kWrites = 15;
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([this, w] {
      // One instance per writer, as two processes would have.
      auto defaults = open();
      for (int i = 0; i < kWrites; ++i) {
        // A failed assertion here leaves only this thread's function, so the writer stops early
        // and the other carries on.
        ASSERT_TRUE(defaults.setInteger("w" + std::to_string(w) + "_" + std::to_string(i), i));
      }
    });
  }
  // Both must have finished before the keys are counted and the directory is listed.
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(open().dictionaryRepresentation().size(), 2U * kWrites);
  for (const auto& entry : fs::directory_iterator{_dir}) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp-"))) << "no temporary left";
  }
}

// Letters, digits, dots, hyphens and underscores pass, but not a leading dot, a path separator, a
// space or a line break. A name of 201 characters is refused for its length alone.
TEST(UserDefaultsSuiteName, OnlyPlainFileNamesAreAccepted) {
  for (const auto* name : {"group.app.shared", "a", "A-b_c.9"}) {
    EXPECT_TRUE(UserDefaults::suite("/tmp", name)) << name;
  }
  for (const auto* name : {"", ".hidden", "../escape", "a/b", "with space", "nul\n"}) {
    EXPECT_FALSE(UserDefaults::suite("/tmp", name)) << name;
  }
  EXPECT_FALSE(UserDefaults::suite("/tmp", std::string(201, 'a')));
}

}  // namespace
}  // namespace ios
