/*
 * Checks the text form of replay timestamps and segment metadata, the cutting of names by UTF-16
 * length, and the session counters a recorder keeps in the standard defaults. The first tests call
 * plain functions and need no fixture; the encode and decode tests mostly start from one shared
 * sample and alter it. The session tests run on ReplayFixture and pass state through a single
 * defaults key per project: a test stores something there, a new recorder picks it up in
 * ensureSessionState(), and loadSessionState() reads back what was written.
 */
#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native::testing {
namespace {

using Sys = std::chrono::system_clock;

Sys::time_point utc(int year, unsigned month, unsigned day, int h, int m, int s, int ms) {
  return date::sys_days{date::year{year} / month / day} + std::chrono::hours(h) + std::chrono::minutes(m) +
         std::chrono::seconds(s) + std::chrono::milliseconds(ms);
}

// Sets only some fields, so kind, runtime, endedAt and sentAt keep their defaults, which the
// round-trip test reads back. The touch sits on upper limits: 600000 ms is ten minutes and x = 1
// is the right edge.
ReplaySegmentMeta sampleMeta() {
  ReplaySegmentMeta meta;
  meta.sessionId = "S";
  meta.seq = 3;
  meta.startedAt = "2025-03-01T10:00:00.500Z";
  meta.width = 780;
  meta.height = 1688;
  meta.screens = {{0, "Home"}};
  meta.touches = {{600000, 1, 0.25}};
  return meta;
}

TEST(ReplayTimestampTest, WritesAndReadsUtcWithMilliseconds) {
  EXPECT_EQ(formatReplayTimestamp(utc(2025, 3, 1, 10, 0, 0, 500)), "2025-03-01T10:00:00.500Z");
  // Microseconds are dropped, not rounded: 500.999 ms still prints as .500.
  EXPECT_EQ(formatReplayTimestamp(utc(2025, 3, 1, 10, 0, 0, 500) + std::chrono::microseconds(999)),
            "2025-03-01T10:00:00.500Z");
  EXPECT_EQ(parseReplayTimestamp("2025-03-01T10:00:00.500Z"), utc(2025, 3, 1, 10, 0, 0, 500));
  // One form is accepted: a T separator, exactly three fraction digits and a final Z. An offset
  // such as +01:00 is refused rather than converted, and month 13 is refused rather than carried
  // into the next year.
  for (const char* bad : {"2025-03-01T10:00:00Z", "2025-03-01T10:00:00.5Z", "2025-03-01T10:00:00.500+01:00",
                          "2025-03-01 10:00:00.500Z", "2025-13-01T10:00:00.500Z", "2025-03-01T10:00:00.50xZ", ""}) {
    EXPECT_FALSE(parseReplayTimestamp(bad)) << bad;
  }
}

TEST(ReplaySegmentMetaTest, RoundTripsEveryField) {
  const auto meta = sampleMeta();
  const auto text = meta.encode();
  ASSERT_TRUE(text);
  // decode() returns an optional, so a failed decode compares unequal to meta and fails here
  // without a separate check.
  EXPECT_EQ(ReplaySegmentMeta::decode(*text), meta);
  const auto json = nlohmann::json::parse(*text);
  EXPECT_EQ(json["kind"], "video");
  EXPECT_EQ(json["runtime"], "ios");
  // An unset end time is written as an empty string, not left out. The reader needs its keys
  // present, as the "no sentAt" case below shows.
  EXPECT_EQ(json["endedAt"], "");
  // nlohmann::json compares numbers by value, so this holds whether the double was written as 1 or
  // 1.0.
  EXPECT_EQ(json["touches"][0]["x"], 1);
}

TEST(ReplaySegmentMetaTest, ReadsStrictly) {
  const auto good = nlohmann::json::parse(*sampleMeta().encode());
  struct Case {
    std::string label;
    std::function<void(nlohmann::json&)> change;
    bool readable;
  };
  // Unknown keys are tolerated, while a missing key or a wrong type rejects the whole document.
  // Numbers are not coerced: seq 3.5 is refused, not cut to 3. A coordinate may be a JSON integer,
  // since 0 and 1 are valid positions.
  const std::vector<Case> cases{
      {"extra key", [](auto& j) { j["extra"] = 1; }, true},
      {"no sentAt", [](auto& j) { j.erase("sentAt"); }, false},
      {"seq as text", [](auto& j) { j["seq"] = "3"; }, false},
      {"seq as real", [](auto& j) { j["seq"] = 3.5; }, false},
      {"width null", [](auto& j) { j["width"] = nullptr; }, false},
      {"screens not a list", [](auto& j) { j["screens"] = nlohmann::json::object(); }, false},
      {"screen without name", [](auto& j) { j["screens"][0].erase("name"); }, false},
      {"touch x as text", [](auto& j) { j["touches"][0]["x"] = "1"; }, false},
      {"touch x integral", [](auto& j) { j["touches"][0]["x"] = 0; }, true},
  };
  for (const auto& c : cases) {
    // Each case edits its own copy, so one change cannot make the next case fail.
    auto j = good;
    c.change(j);
    EXPECT_EQ(ReplaySegmentMeta::decode(j.dump()).has_value(), c.readable) << c.label;
  }
  for (const char* bad : {"", "[]", "{", "null", "{\"sessionId\":1}"}) EXPECT_FALSE(ReplaySegmentMeta::decode(bad));
}

TEST(ReplaySegmentMetaTest, CutsNamesAtUtf16UnitsIntoValidText) {
  struct Case {
    std::string label;
    std::string in;
    std::string out;
  };
  // One unit short of the limit of 128. The emoji after it takes two units, 127 + 2 = 129, so it
  // is dropped whole and 127 letters remain; after 126 letters it fits exactly. The case with a
  // two-byte letter keeps 1 + 127 = 128 units, which is 129 bytes.
  const std::string a127(127, 'a');
  const std::vector<Case> cases{
      {"200 characters", std::string(200, 'x'), std::string(128, 'x')},
      {"surrogate pair not split", a127 + "\xF0\x9F\x98\x80", a127},
      {"pair that fits", std::string(126, 'a') + "\xF0\x9F\x98\x80" + "b", std::string(126, 'a') + "\xF0\x9F\x98\x80"},
      {"two-byte letters count once", std::string(130, 'a').replace(0, 1, "\xC3\xA9"), "\xC3\xA9" + a127},
      {"invalid byte replaced", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"cut lead byte replaced", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"encoded surrogate replaced", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    const auto cut = cutToUtf16Units(c.in, 128);
    EXPECT_EQ(cut, c.out) << c.label;
    ReplaySegmentMeta meta;
    // encode() refuses invalid UTF-8, as InvalidTextIsNotWritten shows, so a successful encode
    // proves the cut text is well formed.
    meta.screens = {{0, cut}};
    EXPECT_TRUE(meta.encode()) << c.label;  // always valid UTF-8
  }
}

TEST(ReplaySegmentMetaTest, InvalidTextIsNotWritten) {
  auto meta = sampleMeta();
  // Sets the name directly, without cutToUtf16Units(), which would have replaced the bad byte.
  meta.screens = {{0, "bad \xFF"}};
  EXPECT_FALSE(meta.encode());
}

using ReplaySessionStateTest = ReplayFixture;

TEST_F(ReplaySessionStateTest, EnsureSessionStateAdoptsResumesOrStartsOver) {
  const std::string key = "vorlix.replay.project1.session";
  auto& defaults = ios::StandardDefaults::standard();
  // Writes raw bytes under the key, so a case can store text that saveSessionState() would not
  // produce.
  auto store = [&](const std::string& text) { defaults.setData(key, {text.begin(), text.end()}); };
  struct Case {
    std::string label;
    std::function<void()> stored;
    ReplaySessionState expected;
    // True where the stored value could not be adopted: the fresh counters must then be in the
    // defaults as soon as ensureSessionState() returns, before any frame.
    bool savedAtOnce;
  };
  const std::vector<Case> cases{
      {"relaunch in the same session", [&] { saveSessionState(key, {"S1", 3, 27}); }, {"S1", 3, 27}, false},
      {"another session stored", [&] { saveSessionState(key, {"S0", 9, 900}); }, {"S1", 0, 0}, true},
      {"nothing stored", [&] { defaults.removeObject(key); }, {"S1", 0, 0}, true},
      {"unreadable", [&] { store("{\"sessionId\":\"S1\",\"nextSeq\":\"3\"}"); }, {"S1", 0, 0}, true},
      {"stored as text, not data", [&] { defaults.setString(key, "{}"); }, {"S1", 0, 0}, true},
  };
  for (const auto& c : cases) {
    c.stored();
    // A new recorder per case stands for a relaunched process: it has no state in memory and must
    // look at the defaults.
    ReplayRecorder recorder("project1", ReplayEnvironment::shared());
    recorder.ensureSessionState("S1");
    ASSERT_TRUE(recorder.state()) << c.label;
    EXPECT_EQ(*recorder.state(), c.expected) << c.label;
    if (c.savedAtOnce) EXPECT_EQ(loadSessionState(key), c.expected) << c.label;
  }
}

TEST_F(ReplaySessionStateTest, RelaunchResumesNumberingAndBudget) {
  // The id must equal the core's current session, or the counters would start over at 0. With 27
  // of 3600 seconds used, the first frame opens segment 3 and brings the count to 28.
  saveSessionState("vorlix.replay.project1.session", {core->sessionId.value(), 3, 27});
  auto recorder = startRecorder();
  advance(250ms);
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.seq, 3);
  EXPECT_EQ(recorder->state()->recordedSeconds, 28) << "3573 frames were left before this one";
}

TEST_F(ReplaySessionStateTest, SameSessionKeepsTheStateInMemory) {
  const std::string key = "vorlix.replay.project1.session";
  ReplayRecorder recorder("project1", ReplayEnvironment::shared());
  recorder.ensureSessionState("S1");
  saveSessionState(key, {"S1", 9, 99});  // another writer: not read again
  recorder.ensureSessionState("S1");
  EXPECT_EQ(*recorder.state(), (ReplaySessionState{"S1", 0, 0}));
  // A different session id replaces the state in memory and saves it at once, overwriting the
  // {"S1", 9, 99} left by the other writer.
  recorder.ensureSessionState("S2");
  EXPECT_EQ(loadSessionState(key), (ReplaySessionState{"S2", 0, 0})) << "one state per project, replaced";
}

TEST_F(ReplaySessionStateTest, UnsafeProjectIdRecordsAndPurgesNothing) {
  for (const char* id : {"../other", "a/b", "..", ".", "", "a b", "x\\y"}) {
    core->appId = id;
    EXPECT_FALSE(ReplayRecorder::isSafeProjectAppId(id)) << id;
    // A folder the id would reach stays where it is.
    std::filesystem::create_directories(folder.path() / "Caches" / "vorlix" / "other");
    // The replay folder is Caches/vorlix/replay/<id>, so the id "../other" would resolve to
    // Caches/vorlix/other, the folder just created. The ids ".." and "." would reach the folders
    // above the project's own.
    ReplayRecorder::purgeReplayFiles();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Caches" / "vorlix" / "other")) << id;
    ReplayRecorder::startReplay();
    EXPECT_FALSE(ReplayRecorder::sharedRecorder()) << id;
  }
  // Dots are fine inside a name; only the ids "." and ".." that consist of nothing else are
  // refused above.
  for (const char* id : {"project1", "a.b_c-D9"}) EXPECT_TRUE(ReplayRecorder::isSafeProjectAppId(id)) << id;
}

}  // namespace
}  // namespace vorlix::native::testing
