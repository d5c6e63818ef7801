/*
 * Plays the backend and the realtime service against PodcastManager and checks which podcast it
 * shows while requests, row reads and stream events overlap. A test fills `rows`, watches a sheet,
 * accepts its join, and then sends changes over the same socket. The join has to be accepted
 * before a change can be sent, because that step records the topic and id the change needs.
 * Requests held back with deferNext() let a test look at the state between the call and its
 * answer. Throughout, "not loaded" and "loaded, with no podcast" are two different states.
 */
#include "app/lib/domains/shared/managers/podcast_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/test/support/backend_fixture.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Builds a row as the backend sends it. In these tests status 3 reads as done, 2 as in progress
// and 0 as failed. The audio path also decides the duration: 61 seconds with a path, null without
// one.
json row(std::int64_t id, std::int64_t sheetId, int status, std::optional<std::string> audio = std::nullopt) {
  return {{"id", id},
          {"sheet_id", sheetId},
          {"creation_status", status},
          {"audio_path", audio ? json(*audio) : json(nullptr)},
          {"duration_seconds", audio ? json(61) : json(nullptr)},
          {"fail_code", nullptr},
          {"created_at", "2025-03-01T10:00:00Z"}};
}

// The manager over the scripted backend: row reads of `podcasts` come from
// `rows` (per sheet), every other request from the queue; the realtime
// service is played by hand.
struct PodcastManagerTest : testing::BackendFixture {
  std::map<std::int64_t, json> rows;
  std::map<std::int64_t, std::pair<std::string, std::int64_t>> bindings;  // sheet -> topic, change id
  // Goes up with each accepted join, so a sheet watched again gets a new id: 100 for the first
  // join, 101 for the next.
  std::int64_t nextBinding = 100;
  std::shared_ptr<PodcastManager> manager;
  int notifications = 0;

  void SetUp() override {
    signIn();
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      const auto path = target(request);
      const std::string prefix = "/rest/v1/podcasts?select=*&sheet_id=eq.";
      if (path.rfind(prefix, 0) != 0) return std::nullopt;
      // The id is what follows the prefix, so "...sheet_id=eq.7" gives 7. stoll stops at the first
      // character that is not a digit.
      const auto sheetId = std::stoll(path.substr(prefix.size()));
      auto it = rows.find(sheetId);
      // An entry that is an object stands for a failed read, for instance {"status": 500} answers
      // with HTTP 500. An array is returned as the rows, and a sheet without an entry reads as an
      // empty list.
      if (it != rows.end() && it->second.is_object()) return Answer::json(it->second.value("status", 500), {});
      return Answer::json(200, it == rows.end() ? json::array() : it->second);
    });
    manager = PodcastManager::create(client());
    // The counter hangs on this manager only. A test that creates another one gets no counts from
    // it.
    manager->addListener([this] { ++notifications; });
  }

  // Goes through all sockets opened so far, so messages from before a stop or a new watch are
  // still counted.
  std::vector<json> sent(const std::string& event) const {
    std::vector<json> out;
    for (const auto& socket : sockets->sockets()) {
      for (auto& message : socket->sentJson()) {
        if (message["event"] == event) out.push_back(message);
      }
    }
    return out;
  }
  std::size_t joinsFor(std::int64_t sheetId) const {
    std::size_t n = 0;
    for (const auto& join : sent("phx_join")) {
      // The comparison adds 1 or 0, which makes this a count of the joins whose first filter names
      // the sheet.
      n += join["payload"]["config"]["postgres_changes"][0]["filter"] == "sheet_id=eq." + std::to_string(sheetId);
    }
    return n;
  }

  // The realtime service accepts the sheet's last join; the stream then reads the rows.
  void acceptJoin(std::int64_t sheetId) {
    loop.runUntilIdle();
    std::optional<json> join;
    for (const auto& j : sent("phx_join")) {
      // Each match overwrites the one before, so the latest join wins. A sheet watched twice has
      // two joins with the same filter, and the reply must carry the ref of the newer one.
      if (j["payload"]["config"]["postgres_changes"][0]["filter"] == "sheet_id=eq." + std::to_string(sheetId)) join = j;
    }
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(join);
    auto change = (*join)["payload"]["config"]["postgres_changes"][0];
    // The reply repeats the requested change with an id added. The same id is stored with the
    // topic, and change() puts it in "ids" so that its frames belong to this join.
    change["id"] = nextBinding;
    bindings[sheetId] = {(*join)["topic"], nextBinding++};
    sockets->last()->receiveJson({{"topic", (*join)["topic"]},
                                  {"event", "phx_reply"},
                                  {"payload", {{"status", "ok"}, {"response", {{"postgres_changes", {change}}}}}},
                                  {"ref", (*join)["ref"]}});
    loop.runUntilIdle();
  }

  void change(std::int64_t sheetId, const std::string& type, const json& record, const json& old) {
    // Throws for a sheet whose join was not accepted, so acceptJoin() has to come first.
    const auto& [topic, id] = bindings.at(sheetId);
    sockets->last()->receiveJson(
        {{"topic", topic},
         {"event", "postgres_changes"},
         {"payload",
          {{"data",
            {{"type", type}, {"schema", "public"}, {"table", "podcasts"}, {"commit_timestamp", "2025-03-01T10:00:00Z"},
             {"record", record}, {"old_record", old}, {"columns", json::array()}, {"errors", nullptr}}},
           {"ids", {id}}}},
         {"ref", nullptr}});
    loop.runUntilIdle();
  }

  // Watches the sheet and lets the first read through.
  void watchLoaded(std::int64_t sheetId) {
    manager->watchSheet(sheetId);
    acceptJoin(sheetId);
  }

  std::optional<CreationStatus> status(std::int64_t sheetId) const {
    auto podcast = manager->podcastFor(sheetId);
    // Empty both for a sheet that is not loaded and for one known to have no podcast. Use
    // hasLoaded() to tell them apart.
    return podcast ? std::optional(podcast->creationStatus) : std::nullopt;
  }
};

TEST_F(PodcastManagerTest, GenerateShowsInProgressAtOnceAndARefusalLeavesNoTrace) {
  struct Case {
    const char* name;
    json knownRows;  // null: the sheet is not watched
    bool accepted;
  };
  // Null and an empty array are different starting points: with null the sheet has never been
  // loaded, with an empty array it is loaded and has no podcast. A refusal must lead back to the
  // one it started from.
  const std::vector<Case> cases{
      {"unknown sheet, refused", nullptr, false},
      {"done podcast, refused", json::array({row(5, 7, 3, "sheets/7/audio.mp3")}), false},
      {"no podcast, refused", json::array(), false},
      {"done podcast, accepted", json::array({row(5, 7, 3, "sheets/7/audio.mp3")}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager = PodcastManager::create(client());
    if (!c.knownRows.is_null()) {
      // The rows are set before the watch, since the first read happens as soon as the join is
      // accepted.
      rows[7] = c.knownRows;
      watchLoaded(7);
    }
    const bool wasLoaded = manager->hasLoaded(7);
    const auto before = manager->podcastFor(7);
    http->clearLog();
    // Holds the answer back, so that the checks below see the state while the request is still
    // out.
    http->deferNext();
    auto launched = manager->launch(7);
    loop.runUntilIdle();
    ASSERT_EQ(status(7), CreationStatus::inProgress);
    EXPECT_EQ(manager->podcastFor(7)->audioPath, before ? before->audioPath : std::nullopt);
    // A known podcast keeps its id and audio while only its status changes: id 5 goes from done to
    // in progress. Without one, a placeholder with id 0 is shown.
    EXPECT_EQ(manager->podcastFor(7)->id, before ? before->id : 0);
    EXPECT_EQ(body(http->lastRequest()),
              json({{"proxy_path", "/v2/events/generate-podcast"}, {"proxy_method", "POST"},
                    {"proxy_body", {{"sheet_id", 7}}}}));

    http->pendingExchange()->respond(c.accepted ? Answer::json(200, {{"success", true}})
                                                : Answer::json(500, {{"error", "busy"}}));
    EXPECT_EQ(await(launched), c.accepted ? PodcastLaunchOutcome::enqueued : PodcastLaunchOutcome::requestFailed);
    if (c.accepted) {
      EXPECT_EQ(status(7), CreationStatus::inProgress);  // until the row says otherwise
    } else {
      // For the unwatched sheet this must be false again. An entry left behind as "loaded, no
      // podcast" would pass the status check below but fail here.
      EXPECT_EQ(manager->hasLoaded(7), wasLoaded);
      EXPECT_EQ(status(7), before ? std::optional(before->creationStatus) : std::nullopt);
    }
    // The next case opens its own manager on the same client, so this one gives up its stream
    // first.
    manager->dispose();
  }
}

TEST_F(PodcastManagerTest, AnEmptyEventKeepsThePendingPlaceholderUntilTheRowArrives) {
  manager->watchSheet(7);
  // The request is answered before the join is accepted, so the placeholder is already there when
  // the first read comes back empty.
  http->enqueue(Answer::json(200, {{"success", true}}));
  EXPECT_TRUE(await(manager->generate(7)));
  const int afterRequest = notifications;
  acceptJoin(7);  // the first read finds no row yet
  ASSERT_EQ(status(7), CreationStatus::inProgress);
  EXPECT_EQ(manager->podcastFor(7)->id, 0);
  // Keeping the placeholder changes nothing on screen, so listeners are not called for the empty
  // read.
  EXPECT_EQ(notifications, afterRequest);

  change(7, "INSERT", row(5, 7, 2), json::object());
  EXPECT_EQ(manager->podcastFor(7)->id, 5);
  change(7, "UPDATE", row(5, 7, 3, "sheets/7/audio.mp3"), {{"id", 5}});
  EXPECT_EQ(status(7), CreationStatus::done);
  EXPECT_EQ(manager->podcastFor(7)->durationSeconds, 61);
  // One notification for the insert and one for the update.
  EXPECT_EQ(notifications, afterRequest + 2);

  // Once the row is known, its removal is news.
  change(7, "DELETE", json::object(), {{"id", 5}});
  // The entry stays loaded but empty. With the real id 5 shown, the removal is believed, whereas
  // the empty read above left the placeholder with id 0 alone.
  EXPECT_TRUE(manager->hasLoaded(7));
  EXPECT_FALSE(manager->podcastFor(7));
}

TEST_F(PodcastManagerTest, StreamErrorsNeverClearAKnownPodcastAndTheStreamGoesOn) {
  tk::Log::ScopedCapture log;
  rows[7] = json{{"status", 500}};  // the first read fails
  watchLoaded(7);
  // A failed first read still ends the loading state, with no podcast and one notification.
  EXPECT_TRUE(manager->hasLoaded(7));
  EXPECT_FALSE(manager->podcastFor(7));
  EXPECT_EQ(notifications, 1);
  EXPECT_THAT(log.lines().at(0), HasSubstr("[PodcastManager] start watching sheet 7"));
  EXPECT_THAT(log.lines().back(), HasSubstr("[PodcastManager] stream error on sheet 7: "));

  change(7, "INSERT", row(5, 7, 3, "a.mp3"), json::object());
  ASSERT_EQ(status(7), CreationStatus::done);
  auto broken = row(5, 7, 3);
  broken["audio_path"] = 3;  // does not read: an error event
  change(7, "UPDATE", broken, {{"id", 5}});
  EXPECT_EQ(manager->podcastFor(7)->audioPath, "a.mp3");
  // The failed read, the insert and the broken update make three: an error event notifies too,
  // although the podcast stays as it was.
  EXPECT_EQ(notifications, 3);
  // A good row after two errors shows that the subscription is still open.
  change(7, "UPDATE", row(5, 7, 0), {{"id", 5}});
  EXPECT_EQ(status(7), CreationStatus::failed);
}

TEST_F(PodcastManagerTest, OneSubscriptionPerSheetStopKeepsThePodcastAndReWatchOpensANewOne) {
  rows[7] = json::array({row(5, 7, 3, "a.mp3")});
  manager->stopWatchingSheet(7);  // never watched: nothing
  manager->watchSheet(7);
  manager->watchSheet(7);
  acceptJoin(7);
  // The second watchSheet() call finds the sheet already watched and sends no join.
  EXPECT_EQ(joinsFor(7), 1u);
  EXPECT_EQ(client()->realtime().channelCount(), 1u);

  manager->stopWatchingSheet(7);
  // Leaving the channel takes a turn of the loop, so the count is read after it.
  loop.runUntilIdle();
  EXPECT_FALSE(manager->isWatching(7));
  EXPECT_EQ(client()->realtime().channelCount(), 0u);
  EXPECT_EQ(status(7), CreationStatus::done);

  rows[7] = json::array({row(5, 7, 2)});
  manager->watchSheet(7);
  acceptJoin(7);
  // Joins are counted since the start of the test, so 2 means one new subscription. Its first read
  // then replaces the kept "done" with the row's status 2.
  EXPECT_EQ(joinsFor(7), 2u);
  EXPECT_EQ(status(7), CreationStatus::inProgress);

  manager->watchSheet(8);
  acceptJoin(8);
  EXPECT_EQ(client()->realtime().channelCount(), 2u);
  manager->dispose();
  loop.runUntilIdle();
  EXPECT_EQ(client()->realtime().channelCount(), 0u);
}

TEST_F(PodcastManagerTest, DeleteEmptiesTheEntryOnlyWhenTheBackendDeleted) {
  rows[7] = json::array({row(5, 7, 3, "a.mp3")});
  watchLoaded(7);
  http->clearLog();
  // On a refused delete the future gives false and the entry stays untouched.
  http->enqueue(Answer::json(500, {{"error", "nope"}}));
  EXPECT_FALSE(await(manager->delete_(7)));
  EXPECT_EQ(status(7), CreationStatus::done);
  EXPECT_EQ(body(http->lastRequest()), json({{"proxy_path", "/v2/sheets/7/podcast"}, {"proxy_method", "DELETE"}}));

  http->enqueue(Answer::json(200, {{"success", true}}));
  // Taken after the refused delete, so that only the accepted one is counted. No stream event is
  // sent here: the manager empties the entry itself and tells its listeners once.
  const int before = notifications;
  EXPECT_TRUE(await(manager->delete_(7)));
  EXPECT_TRUE(manager->hasLoaded(7));
  EXPECT_FALSE(manager->podcastFor(7));
  EXPECT_EQ(notifications, before + 1);
}

TEST_F(PodcastManagerTest, AnOlderAnswerNeverOverwritesANewerState) {
  // A row the stream brought while the request was out survives its refusal.
  watchLoaded(7);
  http->deferNext();
  auto refused = manager->generate(7);
  // The row lands between the request and its refusal. Undoing the request blindly would go back
  // to "no podcast" and lose id 5.
  change(7, "INSERT", row(5, 7, 2), json::object());
  http->pendingExchange()->respond(Answer::json(503, {{"error", "timeout"}}));
  EXPECT_FALSE(await(refused));
  EXPECT_EQ(manager->podcastFor(7)->id, 5);

  // Two requests out at once: a refusal never hides a request that was
  // accepted, and two refusals leave nothing, in either order.
  struct Overlap {
    bool firstAccepted;
    bool secondAnsweredFirst;
    std::optional<CreationStatus> shown;
  };
  // The second request is refused in all four cases, so what is left at the end depends on the
  // first alone: in progress if it was accepted, nothing if not.
  for (const auto& c : {Overlap{false, false, std::nullopt}, Overlap{false, true, std::nullopt},
                        Overlap{true, false, CreationStatus::inProgress},
                        Overlap{true, true, CreationStatus::inProgress}}) {
    SCOPED_TRACE(::testing::Message() << c.firstAccepted << c.secondAnsweredFirst);
    manager = PodcastManager::create(client());
    http->deferNext();
    // One call per request, so both answers are held back and can be given in either order.
    http->deferNext();
    auto first = manager->generate(9);
    auto second = manager->generate(9);
    loop.runUntilIdle();
    auto exchanges = http->exchanges();
    auto answerFirst = [&] {
      // The first request is the last but one exchange and the second is the last, whatever was
      // sent earlier in the test.
      exchanges[exchanges.size() - 2]->respond(c.firstAccepted ? Answer::json(200, {{"success", true}})
                                                               : Answer::json(500, {{"error", "x"}}));
    };
    auto refuseSecond = [&] { exchanges.back()->respond(Answer::json(500, {{"error", "x"}})); };
    if (c.secondAnsweredFirst) {
      refuseSecond();
      loop.runUntilIdle();
      EXPECT_EQ(status(9), CreationStatus::inProgress);  // the first one still waits
      answerFirst();
    } else {
      answerFirst();
      loop.runUntilIdle();
      EXPECT_EQ(status(9), CreationStatus::inProgress);  // the second one still waits
      refuseSecond();
    }
    loop.runUntilIdle();
    EXPECT_EQ(status(9), c.shown);
    EXPECT_EQ(manager->hasLoaded(9), c.shown.has_value());
  }

  // The relaunch's undo after the manager went does nothing.
  auto undo = manager->markInProgress(3);
  // Sheet 3 is neither watched nor generated here, so this status comes from the mark alone.
  EXPECT_EQ(status(3), CreationStatus::inProgress);
  manager.reset();
  undo();
}

}  // namespace
}  // namespace quorvel
