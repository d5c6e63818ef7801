/*
 * Tests the preferences stores: first what all three have in common, through the PreferencesStore
 * interface, then what the two on disk add. The persistence tests write through one instance and
 * read through a new one, so values must come from disk and not from memory. Failures are watched
 * on two sides: the setter's false result and the lines caught by Log::ScopedCapture. Each test
 * works under its own random directory, which TearDown deletes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/base/crypto.hpp"
#include "toolkit/base/directory_preferences_store.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json_file_preferences_store.hpp"
#include "toolkit/base/logger.hpp"

namespace tk {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Optional;
using Strings = std::vector<std::string>;

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  // Stores are locals of the test bodies, so they are gone before this runs. remove_all accepts a
  // path that was never created, as happens with the in-memory store.
  void TearDown() override { fs::remove_all(_dir); }

  // Only the path is made here; the directory appears when a store or write() creates it.
  const fs::path _dir = fs::temp_directory_path() / ("tk_base_test-" + uuidV4());

  static std::string read(const fs::path& path) {
    std::ifstream in{path};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk when write()
    // returns.
    std::ofstream{path} << text;
  }

  // directory_iterator gives no fixed order, so a test expecting several files must compare
  // without order.
  static std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator{dir}) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

// Behaviour both stores share.
class PreferencesStoreTest : public TempDirTest, public ::testing::WithParamInterface<std::string> {
 protected:
  std::unique_ptr<PreferencesStore> makeStore() {
    if (GetParam() == "JsonFile") {
      return std::make_unique<JsonFilePreferencesStore>(_dir / "prefs.json");
    }
    if (GetParam() == "Directory") {
      return std::make_unique<DirectoryPreferencesStore>(_dir / "prefs");
    }
    return std::make_unique<InMemoryPreferencesStore>();
  }
};

TEST_P(PreferencesStoreTest, GetOfAnotherTypeIsEmpty) {
  auto store = makeStore();
  ASSERT_TRUE(store->setBool("bool", true));
  ASSERT_TRUE(store->setInt("int", 1));
  ASSERT_TRUE(store->setDouble("double", 1.0));
  ASSERT_TRUE(store->setString("string", "1"));
  ASSERT_TRUE(store->setStringList("list", {"1"}));

  // One flag per getter, in the order bool, int, double, string, list. A stored value must answer
  // to its own getter alone: 1.0 is no int, and the string "1" is no number.
  const auto types = [&](std::string_view key) {
    return std::vector<bool>{store->getBool(key).has_value(), store->getInt(key).has_value(),
                             store->getDouble(key).has_value(), store->getString(key).has_value(),
                             store->getStringList(key).has_value()};
  };
  EXPECT_EQ(types("bool"), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(types("int"), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(types("double"), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(types("string"), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(types("list"), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(types("missing"), (std::vector<bool>{false, false, false, false, false}));
}

TEST_P(PreferencesStoreTest, KeysRemoveAndClear) {
  auto store = makeStore();
  store->setInt("b", 1);
  store->setInt("a", 2);
  // Setting a key again may change its type; the earlier int gives way to the string.
  store->setString("b", "replaced");
  // Keys come sorted, though "b" was set first.
  EXPECT_THAT(store->keys(), ElementsAre("a", "b"));
  EXPECT_THAT(store->getString("b"), Optional(std::string{"replaced"}));
  EXPECT_TRUE(store->remove("a"));
  // Removing a key that was never set counts as success.
  EXPECT_TRUE(store->remove("never-set"));
  EXPECT_FALSE(store->containsKey("a"));
  EXPECT_TRUE(store->containsKey("b"));
  EXPECT_TRUE(store->clear());
  EXPECT_THAT(store->keys(), IsEmpty());
}

TEST_P(PreferencesStoreTest, NonFiniteDoublesAreRefused) {
  auto store = makeStore();
  store->setDouble("d", 1.5);
  EXPECT_FALSE(store->setDouble("d", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(store->setDouble("d", -std::numeric_limits<double>::infinity()));
  // A refused write leaves the earlier value in place.
  EXPECT_THAT(store->getDouble("d"), Optional(1.5));
}

// The parameter doubles as the test name's suffix, so it must hold only characters googletest
// allows there; makeStore compares the same strings.
INSTANTIATE_TEST_SUITE_P(AllStores, PreferencesStoreTest, ::testing::Values("InMemory", "JsonFile", "Directory"),
                         [](const auto& info) { return info.param; });

class JsonFilePreferencesStoreTest : public TempDirTest {
 protected:
  // "nested" does not exist at first, so a store's first write has to create the parent directory.
  const fs::path _path = _dir / "nested" / "prefs.json";
};

TEST_F(JsonFilePreferencesStoreTest, EveryTypeSurvivesAReload) {
  // An empty item, non-ASCII text, quotes and a newline: the cases an encoding is likeliest to
  // lose.
  const Strings list{"algebra", "", "géométrie ✓", "with \"quotes\"\n"};
  {
    JsonFilePreferencesStore store{_path};
    EXPECT_TRUE(store.setBool("bool", false));
    EXPECT_TRUE(store.setInt("int", -42));
    EXPECT_TRUE(store.setInt("intMax", std::numeric_limits<std::int64_t>::max()));
    EXPECT_TRUE(store.setInt("intMin", std::numeric_limits<std::int64_t>::min()));
    EXPECT_TRUE(store.setDouble("two", 2.0));
    EXPECT_TRUE(store.setDouble("tenth", 0.1));
    EXPECT_TRUE(store.setDouble("huge", 1e300));
    EXPECT_TRUE(store.setString("string", "Révision 📚"));
    EXPECT_TRUE(store.setString("empty", ""));
    EXPECT_TRUE(store.setStringList("list", list));
    EXPECT_TRUE(store.setStringList("emptyList", {}));
  }
  // Starts before the reload so that a complaint about the file would be caught; a file the store
  // wrote itself must load silently.
  Log::ScopedCapture capture;
  JsonFilePreferencesStore reloaded{_path};
  EXPECT_THAT(capture.lines(), IsEmpty());
  EXPECT_THAT(reloaded.getBool("bool"), Optional(false));
  EXPECT_THAT(reloaded.getInt("int"), Optional(-42));
  EXPECT_THAT(reloaded.getInt("intMax"), Optional(std::numeric_limits<std::int64_t>::max()));
  EXPECT_THAT(reloaded.getInt("intMin"), Optional(std::numeric_limits<std::int64_t>::min()));
  // 2.0 stays a double, not the integer 2.
  EXPECT_THAT(reloaded.getDouble("two"), Optional(2.0));
  // This holds only if the file keeps 2.0 apart from 2, for instance by its decimal point.
  EXPECT_EQ(reloaded.getInt("two"), std::nullopt);
  EXPECT_THAT(reloaded.getDouble("tenth"), Optional(0.1));
  EXPECT_THAT(reloaded.getDouble("huge"), Optional(1e300));
  EXPECT_THAT(reloaded.getString("string"), Optional(std::string{"Révision 📚"}));
  EXPECT_THAT(reloaded.getString("empty"), Optional(std::string{}));
  EXPECT_THAT(reloaded.getStringList("list"), Optional(list));
  EXPECT_THAT(reloaded.getStringList("emptyList"), Optional(Strings{}));
}

TEST_F(JsonFilePreferencesStoreTest, RemoveAndClearPersist) {
  {
    JsonFilePreferencesStore store{_path};
    store.setInt("kept", 1);
    store.setInt("removed", 2);
    store.remove("removed");
  }
  // Each temporary store loads the file afresh, so the checks see what the earlier calls left on
  // disk.
  EXPECT_THAT(JsonFilePreferencesStore{_path}.keys(), ElementsAre("kept"));
  JsonFilePreferencesStore{_path}.clear();
  EXPECT_THAT(JsonFilePreferencesStore{_path}.keys(), IsEmpty());
}

TEST_F(JsonFilePreferencesStoreTest, UnreadableFileIsReportedOnceAndReplacedByTheNextWrite) {
  // Covers broken JSON, an empty file, valid JSON whose top level is no object, and an object with
  // text after it. Each counts as unreadable as a whole: even the "a" of the last one is not kept.
  for (const char* contents : {"{\"token\": \"abc\"", "", "[1, 2]", "\"text\"", "null", "{\"a\": 1} trailing"}) {
    write(_path, contents);
    Log::ScopedCapture capture;
    JsonFilePreferencesStore store{_path};
    EXPECT_THAT(store.keys(), IsEmpty()) << contents;
    ASSERT_EQ(capture.lines().size(), 1u) << contents;
    EXPECT_THAT(capture.lines()[0], HasSubstr(_path.string()));

    EXPECT_TRUE(store.setBool("fresh", true));
    EXPECT_THAT(JsonFilePreferencesStore{_path}.keys(), ElementsAre("fresh"));
    // Still one line: neither the save nor the second store's load of the replaced file adds a
    // report.
    EXPECT_EQ(capture.lines().size(), 1u) << contents;
  }
}

TEST_F(JsonFilePreferencesStoreTest, WriteFailureIsReportedAndTheValueKeptForTheSession) {
  // A directory where the file should be: unreadable, and rename cannot replace it.
  fs::create_directories(_path);
  Log::ScopedCapture capture;
  JsonFilePreferencesStore store{_path};
  // False tells only that the save failed; the value still reads back from memory.
  EXPECT_FALSE(store.setString("name", "Ada"));
  EXPECT_THAT(store.getString("name"), Optional(std::string{"Ada"}));
  // The first line reports the failed load, the second the failed save.
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_THAT(capture.lines()[1], HasSubstr("cannot save"));
  // The failed save must also clean up its temporary file; the one entry left is the blocking
  // directory.
  EXPECT_THAT(filesIn(_path.parent_path()), ElementsAre("prefs.json"));
}

TEST_F(JsonFilePreferencesStoreTest, LeavesNoTemporaryFilesBehind) {
  JsonFilePreferencesStore store{_dir / "prefs.json"};
  for (int i = 0; i < 5; ++i) {
    store.setInt("counter", i);
  }
  store.remove("counter");
  store.setString("last", "value");
  EXPECT_THAT(filesIn(_dir), ElementsAre("prefs.json"));
}

TEST_F(JsonFilePreferencesStoreTest, KeepsValuesItCannotTypeAndIntegersBeyondInt64) {
  // The big number is 2^64 - 1, beyond int64's maximum of 2^63 - 1, so getInt finds nothing rather
  // than a wrapped value.
  write(_path, R"({"object": {"x": 1}, "mixed": [1, "a"], "nothing": null, "big": 18446744073709551615})");
  JsonFilePreferencesStore store{_path};
  EXPECT_THAT(store.keys(), ElementsAre("big", "mixed", "nothing", "object"));
  EXPECT_EQ(store.getStringList("mixed"), std::nullopt);
  EXPECT_EQ(store.getInt("big"), std::nullopt);
  // This write saves the file again, and the entries no getter can return must survive it.
  store.setInt("added", 1);
  EXPECT_THAT(JsonFilePreferencesStore{_path}.keys(), ElementsAre("added", "big", "mixed", "nothing", "object"));
}

TEST_F(JsonFilePreferencesStoreTest, ConcurrentWritersAllLand) {
  constexpr int kThreads = 4;
  constexpr int kKeysEach = 10;
  {
    // Declared before the threads, so it is destroyed after they have joined.
    JsonFilePreferencesStore store{_path};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&store, t] {
        for (int i = 0; i < kKeysEach; ++i) {
          // Every key is distinct, t0-0 to t3-9, so 4 * 10 = 40 must be found afterwards; a save
          // that overwrote another's key would lower the count.
          store.setInt("t" + std::to_string(t) + "-" + std::to_string(i), i);
        }
      });
    }
  }
  EXPECT_EQ(JsonFilePreferencesStore{_path}.keys().size(), std::size_t{kThreads * kKeysEach});
  EXPECT_THAT(filesIn(_path.parent_path()), ElementsAre("prefs.json"));
}

class DirectoryPreferencesStoreTest : public TempDirTest {
 protected:
  const fs::path _store = _dir / "cache";
};

TEST_F(DirectoryPreferencesStoreTest, EveryTypeSurvivesANewInstanceAndTextsAreStoredRaw) {
  const Strings list{"algebra", "", "with \"quotes\"\n"};
  const std::string text = "[{\"content\": \"Révision 📚\\n\"}]\nsecond line";
  {
    DirectoryPreferencesStore store{_store};
    EXPECT_TRUE(store.setBool("bool", true));
    EXPECT_TRUE(store.setInt("intMin", std::numeric_limits<std::int64_t>::min()));
    EXPECT_TRUE(store.setDouble("two", 2.0));
    EXPECT_TRUE(store.setString("text", text));
    EXPECT_TRUE(store.setString("empty", ""));
    EXPECT_TRUE(store.setStringList("list", list));
  }
  DirectoryPreferencesStore store{_store};
  EXPECT_THAT(store.getBool("bool"), Optional(true));
  EXPECT_THAT(store.getInt("intMin"), Optional(std::numeric_limits<std::int64_t>::min()));
  EXPECT_THAT(store.getDouble("two"), Optional(2.0));
  EXPECT_EQ(store.getInt("two"), std::nullopt);
  EXPECT_THAT(store.getString("text"), Optional(text));
  EXPECT_THAT(store.getString("empty"), Optional(std::string{}));
  EXPECT_THAT(store.getStringList("list"), Optional(list));
  // A file starts with a line naming its type, and the text follows byte for byte, without quoting
  // or escaping.
  EXPECT_EQ(read(_store / "text"), "string\n" + text);
  // One file per key, named as the key, and no temporary files left over.
  EXPECT_THAT(filesIn(_store), ::testing::UnorderedElementsAre("bool", "intMin", "two", "text", "empty", "list"));
}

TEST_F(DirectoryPreferencesStoreTest, KeysThatAreNotPlainFileNamesAreRefused) {
  DirectoryPreferencesStore store{_store};
  // Keys become file names, so separators, a leading dot, blanks, colons and the empty key are
  // refused.
  for (const char* key : {"../escape", "a/b", ".hidden", "", "sp ace", "..", "C:x"}) {
    EXPECT_FALSE(store.setString(key, "x")) << key;
    EXPECT_EQ(store.getString(key), std::nullopt) << key;
    // False here, whereas removing a valid key that was never set gives true.
    EXPECT_FALSE(store.remove(key)) << key;
  }
  // Where "../escape" would have landed, one level above the store.
  EXPECT_FALSE(fs::exists(_dir / "escape"));
  EXPECT_THAT(store.keys(), IsEmpty());
}

TEST_F(DirectoryPreferencesStoreTest, WriteFailureIsReportedAndTheValueKeptForTheSession) {
  // A directory where the key's file should be: rename cannot replace it.
  fs::create_directories(_store / "name");
  Log::ScopedCapture capture;
  DirectoryPreferencesStore store{_store};
  EXPECT_FALSE(store.setString("name", "Ada"));
  EXPECT_THAT(store.getString("name"), Optional(std::string{"Ada"}));
  // The key is listed although its value exists only in memory.
  EXPECT_THAT(store.keys(), ElementsAre("name"));
  // One line where the JSON file store gives two: no load failure is reported here, only the
  // failed save.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_THAT(capture.lines()[0], HasSubstr("cannot save name"));
}

TEST_F(DirectoryPreferencesStoreTest, MappedTextsAreFollowedByReadablePadding) {
  DirectoryPreferencesStore store{_store};
  // With its "string" line the file fills one page exactly.
  const std::string text(4096 - 7, 'x');
  ASSERT_TRUE(store.setString("page", text));
  ASSERT_TRUE(store.setInt("number", 1));
  auto mapped = store.mapString("page");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->text(), text);
  // Points just past the text. volatile makes the compiler carry out the read below, which would
  // crash if the padding were not mapped.
  const volatile char* end = mapped->text().data() + text.size();
  EXPECT_EQ(end[DirectoryPreferencesStore::kReadPadding - 1], 0);

  // The mapping outlives a change of the value.
  ASSERT_TRUE(store.setString("page", "replaced"));
  EXPECT_EQ(mapped->text(), text);
  EXPECT_EQ(store.mapString("page")->text(), "replaced");
  // A key of another type gives no mapping, the same as a missing key.
  EXPECT_FALSE(store.mapString("number"));
  EXPECT_FALSE(store.mapString("missing"));
}

}  // namespace
}  // namespace tk
