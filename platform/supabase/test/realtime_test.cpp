/*
 * Plays the realtime service against a client on a fake socket connector and a clock moved by
 * hand, so joins, heartbeats, back-off and row streams run without a network or real waiting. A
 * test subscribes a channel, runs the loop until the join is on the socket, then feeds JSON
 * replies and changes in as the service would. Statuses gather in one vector that tests compare in
 * order. The row stream tests add queued HTTP answers, because a stream joins a read of the table
 * with the changes from its channel. Changes are sent only after the join was accepted, since the
 * reply gives the bindings their ids.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/realtime_client.hpp"
#include "platform/supabase/realtime_subscribe_exception.hpp"
#include "platform/supabase/test/test_support.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"

namespace platform::supabase {
namespace {

using Answer = platform::testing::FakeHttpClient::Answer;
using platform::testing::FakeWebSocket;
using nlohmann::json;
using ::testing::ElementsAre;
using std::chrono::seconds;

struct RealtimeTest : testing::ServiceTest {
  std::shared_ptr<platform::testing::FakeWebSocketConnector> connector =
      std::make_shared<platform::testing::FakeWebSocketConnector>();
  // Must stay below `connector`: members initialise in declaration order, and this initialiser
  // passes that pointer on.
  std::shared_ptr<RealtimeClient> realtime = RealtimeClient::create(testing::kBaseUrl, "anon-key", connector);
  // Shared by every channel that subscribes with record(), in order of arrival, so it doesn't tell
  // which channel reported.
  std::vector<RealtimeSubscribeStatus> statuses;

  // The exception is dropped, so tests see only the kind of status. The callback writes into the
  // fixture and must not run after it is gone.
  RealtimeChannel::StatusCallback record() {
    return [this](RealtimeSubscribeStatus s, std::exception_ptr) { statuses.push_back(s); };
  }

  // After a reconnect this is the new socket, so the counts from sent() start again from zero.
  std::shared_ptr<FakeWebSocket> socket() { return connector->last(); }

  // The messages of `event` the client sent on the current socket.
  std::vector<json> sent(const std::string& event) {
    std::vector<json> out;
    for (auto& m : socket()->sentJson()) {
      if (m["event"] == event) out.push_back(m);
    }
    return out;
  }

  // The service accepts the last join, numbering its change bindings from `firstId`.
  void acceptJoin(std::int64_t firstId = 100) {
    // Needs a join already sent on the current socket, so callers run the loop or advance the
    // clock first. A failed ASSERT here leaves only this helper, not the calling test.
    auto joins = sent("phx_join");
    ASSERT_FALSE(joins.empty());
    const auto& join = joins.back();
    json changes = json::array();
    std::int64_t id = firstId;
    // Echoes each requested binding with an id added, because the client compares the confirmed
    // bindings with those it asked for. Two bindings and a firstId of 100 come back as ids 100 and
    // 101. The loop copies each binding, as the join itself is const.
    for (auto change : join["payload"]["config"]["postgres_changes"]) {
      change["id"] = id++;
      changes.push_back(change);
    }
    // The reply repeats the topic and ref of the join, which is how it is matched to the request.
    socket()->receiveJson({{"topic", join["topic"]}, {"event", "phx_reply"},
                           {"payload", {{"status", "ok"}, {"response", {{"postgres_changes", changes}}}}},
                           {"ref", join["ref"]}});
    loop.runUntilIdle();
  }

  // `ids` names the bindings a change is meant for. The default of 100 fits the first binding
  // after acceptJoin() with its own default, so change both together.
  void change(const std::string& topic, const std::string& type, const json& record, const json& old,
              std::vector<std::int64_t> ids = {100}) {
    socket()->receiveJson({{"topic", topic},
                           {"event", "postgres_changes"},
                           {"payload",
                            {{"data",
                              {{"type", type}, {"schema", "public"}, {"table", "review_sheets"},
                               {"commit_timestamp", "2025-01-01T00:00:00Z"}, {"record", record},
                               {"old_record", old}, {"columns", json::array()}, {"errors", nullptr}}},
                             {"ids", ids}}},
                           {"ref", nullptr}});
    // Delivers the message before returning, so callers can check the results at once.
    loop.runUntilIdle();
  }
};

TEST_F(RealtimeTest, JoinsWithItsChangeFiltersAndDeliversTheChangesOfItsBindings) {
  std::vector<PostgresChangePayload> changes;
  auto channel = realtime->channel("sheet-12");
  channel->onPostgresChanges(PostgresChangeEvent::all, "public", "review_sheets", "id=eq.12",
                             [&](const PostgresChangePayload& p) { changes.push_back(p); });
  channel->subscribe(record());
  loop.runUntilIdle();
  ASSERT_EQ(connector->requests().size(), 1u);
  EXPECT_EQ(connector->requests()[0].url, "wss://project.test/realtime/v1/websocket?apikey=anon-key&vsn=1.0.0");
  auto joins = sent("phx_join");
  ASSERT_EQ(joins.size(), 1u);
  const auto& join = joins[0];
  EXPECT_EQ(join["topic"], "realtime:sheet-12");
  EXPECT_EQ(join["ref"], join["join_ref"]);
  EXPECT_EQ(join["payload"]["access_token"], "anon-key");
  EXPECT_EQ(join["payload"]["config"]["postgres_changes"],
            json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}, {"filter", "id=eq.12"}}}));
  EXPECT_EQ(join["payload"]["config"]["private"], false);
  // Sending the join is not yet a success: no status is reported before the service replies.
  EXPECT_TRUE(statuses.empty());

  acceptJoin(100);
  EXPECT_THAT(statuses, ElementsAre(RealtimeSubscribeStatus::subscribed));
  EXPECT_EQ(channel->state(), RealtimeChannelState::joined);
  // A system notice on the channel's own topic must not reach the change callback; the count of
  // one change below covers this too.
  socket()->receiveJson({{"topic", "realtime:sheet-12"}, {"event", "system"},
                         {"payload", {{"status", "ok"}, {"extension", "postgres_changes"}, {"message", "Subscribed to PostgreSQL"}}},
                         {"ref", nullptr}});
  change("realtime:sheet-12", "UPDATE", {{"id", 12}, {"name", "A"}}, {{"id", 12}});
  change("realtime:sheet-12", "UPDATE", {{"id", 13}}, {{"id", 13}}, {999});  // another binding's change
  change("realtime:other", "UPDATE", {{"id", 12}}, {{"id", 12}});            // another channel's
  // Three changes went in. Only the first has both this channel's topic and the binding id 100
  // given by acceptJoin().
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].eventType, PostgresChangeEvent::update);
  EXPECT_EQ(changes[0].newRecord["name"], "A");
  EXPECT_EQ(changes[0].oldRecord, json({{"id", 12}}));
  EXPECT_EQ(changes[0].table, "review_sheets");
  EXPECT_EQ(realtime->channel("sheet-12"), channel);  // one channel per name
}

// Timeline in seconds: first beat at 25 and answered, second at 50 and unanswered, socket closed
// at 75 in place of a third beat, new socket at 76.
TEST_F(RealtimeTest, HeartbeatsEvery25SecondsAndAMissedReplyReconnects) {
  auto channel = realtime->channel("c");
  channel->onPostgresChanges(PostgresChangeEvent::insert, "public", "podcasts", "sheet_id=eq.7", nullptr);
  channel->subscribe(record());
  loop.runUntilIdle();
  acceptJoin();
  // Stopping at 24 s and then adding one pins the interval from both sides.
  clock.advance(seconds(24));
  EXPECT_TRUE(sent("heartbeat").empty());
  clock.advance(seconds(1));
  auto beats = sent("heartbeat");
  ASSERT_EQ(beats.size(), 1u);
  EXPECT_EQ(beats[0]["topic"], "phoenix");
  EXPECT_EQ(beats[0]["payload"], json::object());
  // The answer carries the ref of the beat; without it the next beat would already count the
  // connection as dead.
  socket()->receiveJson({{"topic", "phoenix"}, {"event", "phx_reply"},
                         {"payload", {{"status", "ok"}, {"response", json::object()}}}, {"ref", beats[0]["ref"]}});
  clock.advance(seconds(25));
  EXPECT_EQ(sent("heartbeat").size(), 2u);
  EXPECT_EQ(connector->sockets().size(), 1u);
  // No reply to the second: at the next beat the connection counts as dead.
  clock.advance(seconds(25));
  // The connector keeps closed sockets in its list, so the first one can still be examined by
  // index.
  EXPECT_FALSE(connector->sockets()[0]->isOpen());
  EXPECT_THAT(statuses, ElementsAre(RealtimeSubscribeStatus::subscribed, RealtimeSubscribeStatus::channelError));
  clock.advance(seconds(1));
  ASSERT_EQ(connector->sockets().size(), 2u);
  // One join, not two, because sent() now reads the second socket: the channel rejoined without a
  // new subscribe() call.
  EXPECT_EQ(sent("phx_join").size(), 1u);
  acceptJoin();
  EXPECT_EQ(statuses.back(), RealtimeSubscribeStatus::subscribed);
}

TEST_F(RealtimeTest, ADroppedSocketReconnectsWithGrowingDelaysAndRejoins) {
  auto channel = realtime->channel("c");
  channel->onPostgresChanges(PostgresChangeEvent::all, "public", "review_sheets", "id=eq.1", nullptr);
  channel->subscribe(record());
  loop.runUntilIdle();
  acceptJoin();
  // Four refusals cover the first four of the five waits below, so the fifth attempt gets through.
  for (int i = 0; i < 4; ++i) connector->refuseNext(HttpError(HttpError::Kind::connection, "offline"));
  socket()->drop();
  loop.runUntilIdle();
  EXPECT_EQ(channel->state(), RealtimeChannelState::errored);
  // 1 s, 2 s, 5 s, 10 s, then 10 s again.
  const std::vector<int> waits = {1, 2, 5, 10, 10};
  // Counts connection attempts, refused ones included, so it grows even when no socket comes of
  // it.
  std::size_t attempts = connector->requests().size();
  for (int wait : waits) {
    // For a wait of 5 s, no new attempt may show after 4 s and exactly one after the fifth. For
    // the wait of 1 s this first step advances by nothing.
    clock.advance(seconds(wait - 1));
    EXPECT_EQ(connector->requests().size(), attempts) << "before " << wait << " s";
    clock.advance(seconds(1));
    EXPECT_EQ(connector->requests().size(), ++attempts) << "after " << wait << " s";
  }
  ASSERT_TRUE(socket()->isOpen());
  acceptJoin();
  // One error for the outage, whatever the number of failed attempts.
  EXPECT_THAT(statuses, ElementsAre(RealtimeSubscribeStatus::subscribed, RealtimeSubscribeStatus::channelError,
                                    RealtimeSubscribeStatus::subscribed));
}

// Timeline in seconds: join refused at 0, second join at 1, timed out at 11, third join at 13 and
// accepted. The whole run stays below the 25 s heartbeat, so no beat disturbs it.
TEST_F(RealtimeTest, ARefusedOrUnansweredJoinIsRetriedWithBackOff) {
  auto channel = realtime->channel("c");
  channel->onPostgresChanges(PostgresChangeEvent::all, "public", "t", "", nullptr);
  channel->subscribe(record());
  loop.runUntilIdle();
  // The refusal must carry this join's ref, so the message is fetched before replying.
  auto join = sent("phx_join").back();
  socket()->receiveJson({{"topic", "realtime:c"}, {"event", "phx_reply"},
                         {"payload", {{"status", "error"}, {"response", {{"reason", "unauthorized"}}}}},
                         {"ref", join["ref"]}});
  loop.runUntilIdle();
  EXPECT_THAT(statuses, ElementsAre(RealtimeSubscribeStatus::channelError));
  clock.advance(seconds(1));
  EXPECT_EQ(sent("phx_join").size(), 2u);
  // No reply at all: timed out after 10 s, tried again 2 s later.
  clock.advance(seconds(10));
  EXPECT_EQ(statuses.back(), RealtimeSubscribeStatus::timedOut);
  clock.advance(seconds(2));
  // The count runs over all three joins because the socket never changed; a failed join is retried
  // on the open connection.
  EXPECT_EQ(sent("phx_join").size(), 3u);
  acceptJoin();
  EXPECT_EQ(statuses.back(), RealtimeSubscribeStatus::subscribed);
  EXPECT_EQ(connector->sockets().size(), 1u);
}

TEST_F(RealtimeTest, BindingsTheServiceDidNotConfirmAreAnError) {
  auto channel = realtime->channel("c");
  channel->onPostgresChanges(PostgresChangeEvent::all, "public", "t", "id=eq.1", nullptr);
  channel->subscribe(record());
  loop.runUntilIdle();
  auto join = sent("phx_join").back();
  // Written out by hand because acceptJoin() echoes the bindings faithfully. The status is "ok",
  // but the filter reads id=eq.2 where id=eq.1 was asked for, and that difference alone must turn
  // the join into an error.
  socket()->receiveJson({{"topic", "realtime:c"}, {"event", "phx_reply"},
                         {"payload", {{"status", "ok"},
                                      {"response", {{"postgres_changes", json::array({{{"id", 1}, {"event", "*"},
                                                                                        {"schema", "public"},
                                                                                        {"table", "t"},
                                                                                        {"filter", "id=eq.2"}}})}}}}},
                         {"ref", join["ref"]}});
  loop.runUntilIdle();
  EXPECT_THAT(statuses, ElementsAre(RealtimeSubscribeStatus::channelError));
}

TEST_F(RealtimeTest, AccessTokensGoToJoinedChannelsAndNewJoins) {
  auto channel = realtime->channel("c");
  channel->onPostgresChanges(PostgresChangeEvent::all, "public", "t", "", nullptr);
  channel->subscribe(record());
  loop.runUntilIdle();
  acceptJoin();
  // The token message goes out within the call, so it is checked without running the loop.
  realtime->setAuth("user-token");
  auto updates = sent("access_token");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["topic"], "realtime:c");
  EXPECT_EQ(updates[0]["payload"], json({{"access_token", "user-token"}}));
  auto second = realtime->channel("d");
  second->onPostgresChanges(PostgresChangeEvent::all, "public", "t", "", nullptr);
  // The socket is already open, so this join is sent at once and must carry the newer token. The
  // status callback is optional.
  second->subscribe();
  EXPECT_EQ(sent("phx_join").back()["payload"]["access_token"], "user-token");
  // Clearing the token falls back to the key given to create(), and joined channels are told of
  // it.
  realtime->setAuth(std::nullopt);
  EXPECT_EQ(sent("access_token").back()["payload"]["access_token"], "anon-key");
}

TEST_F(RealtimeTest, RemovingTheLastChannelLeavesAndClosesTheSocket) {
  auto a = realtime->channel("a");
  auto b = realtime->channel("b");
  // The list holds copies of the shared pointers, so the loop still acts on the same two channels.
  for (auto& c : {a, b}) {
    c->onPostgresChanges(PostgresChangeEvent::all, "public", "t", "", nullptr);
    c->subscribe(record());
  }
  loop.runUntilIdle();
  EXPECT_EQ(sent("phx_join").size(), 2u);
  // Neither join was answered, yet removing the channel still sends a leave.
  realtime->removeChannel(a);
  auto leaves = sent("phx_leave");
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0]["topic"], "realtime:a");
  // Channel b still needs the connection, so only its removal may close it.
  EXPECT_TRUE(socket()->isOpen());
  realtime->removeChannel(b);
  EXPECT_FALSE(socket()->isOpen());
  EXPECT_EQ(realtime->channelCount(), 0u);
  EXPECT_FALSE(realtime->isConnected());
  // 60 s is longer than the 10 s ceiling of the back-off and spans two heartbeat intervals, so a
  // leftover timer of either kind would show.
  clock.advance(seconds(60));  // nothing reconnects
  EXPECT_EQ(connector->sockets().size(), 1u);
}

// The row stream over the table layer and the realtime service.
struct RowStreamTest : RealtimeTest {
  // One entry per emission, each the complete list rather than a difference.
  std::vector<Rows> lists;
  std::vector<std::exception_ptr> errors;

  // The builder needs both sides: the context for the HTTP read and the realtime client for the
  // changes.
  PostgrestQueryBuilder from(const std::string& table) { return PostgrestQueryBuilder(context, table, realtime); }

  tk::StreamSubscription<Rows> listen(const RowStreamBuilder& builder) {
    return builder.listen([this](const Rows& rows) { lists.push_back(rows); },
                          [this](std::exception_ptr e) { errors.push_back(e); });
  }

  // The stream picks its own channel name, so the topic is taken from the latest join on the
  // current socket. Call it only after a join was sent there.
  std::string topic() { return sent("phx_join").back()["topic"]; }
};

TEST_F(RowStreamTest, EmitsTheRowsThenTheWholeListAfterEachChange) {
  // Queued before listening, because the read starts as soon as the join is accepted.
  http->enqueue(Answer::json(200, json::array({{{"id", 12}, {"name", "draft"}}})));
  auto sub = listen(from("review_sheets").stream({"id"}).eq("id", 12));
  loop.runUntilIdle();
  // The eq() condition serves twice: as the filter of the change binding here and as the query of
  // the read below.
  EXPECT_EQ(sent("phx_join").back()["payload"]["config"]["postgres_changes"][0]["filter"], "id=eq.12");
  EXPECT_TRUE(http->requests().empty());  // the read waits for the subscription
  acceptJoin();
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->lastRequest().url, "https://project.test/rest/v1/review_sheets?select=*&id=eq.12");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], Rows({{{"id", 12}, {"name", "draft"}}}));
  change(topic(), "UPDATE", {{"id", 12}, {"name", "done"}}, {{"id", 12}});
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], Rows({{{"id", 12}, {"name", "done"}}}));
  // A delete brings only the old record, so the row is found by the key column named in
  // stream({"id"}).
  change(topic(), "DELETE", json::object(), {{"id", 12}});
  ASSERT_EQ(lists.size(), 3u);
  // Removing the last row still emits, as an empty list.
  EXPECT_TRUE(lists[2].empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(RowStreamTest, ADroppedSocketRejoinsAndTheStreamEmitsAFreshList) {
  http->enqueue(Answer::json(200, json::array({{{"id", 1}, {"status", "in_progress"}}})));
  auto sub = listen(from("podcasts").stream({"id"}).eq("sheet_id", 7));
  loop.runUntilIdle();
  acceptJoin();
  ASSERT_EQ(lists.size(), 1u);
  // The drop reaches the subscriber as an error but does not end the stream; `sub` stays in use
  // for the rejoin.
  socket()->drop();
  loop.runUntilIdle();
  ASSERT_EQ(errors.size(), 1u);  // the subscriber hears of the drop
  EXPECT_THROW(std::rethrow_exception(errors[0]), WebSocketClosed);
  // Meanwhile the row changed; the fresh read after the rejoin brings it.
  http->enqueue(Answer::json(200, json::array({{{"id", 1}, {"status", "done"}}})));
  // One second is the first step of the reconnect back-off.
  clock.advance(seconds(1));
  ASSERT_EQ(connector->sockets().size(), 2u);
  acceptJoin();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], Rows({{{"id", 1}, {"status", "done"}}}));
  // One read per accepted join. Without the second, changes made during the outage would be lost.
  EXPECT_EQ(http->requests().size(), 2u);
}

TEST_F(RowStreamTest, ChangesDuringTheReadAreAppliedOnTopOfIt) {
  // Holds the answer back so that changes can arrive between the request and its rows.
  http->deferNext();
  auto sub = listen(from("review_sheets").stream({"id"}).eq("folder_id", 3).order("id"));
  loop.runUntilIdle();
  acceptJoin();
  change(topic(), "INSERT", {{"id", 5}, {"folder_id", 3}}, json::object());
  change(topic(), "UPDATE", {{"id", 2}, {"folder_id", 3}, {"name", "new"}}, {{"id", 2}});
  EXPECT_TRUE(lists.empty());
  // The answer is older than the changes: row 2 still has its old name and row 5 is absent.
  // Changes kept until now go on top, giving 2 (new), 5 and 9. order("id") is what puts 5 between
  // the other two.
  http->pendingExchange()->respond(Answer::json(200, json::array({{{"id", 2}, {"folder_id", 3}, {"name", "old"}},
                                                                   {{"id", 9}, {"folder_id", 3}}})));
  loop.runUntilIdle();
  // A single emission: the state before the waiting changes is never shown.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], Rows({{{"id", 2}, {"folder_id", 3}, {"name", "new"}},
                            {{"id", 5}, {"folder_id", 3}},
                            {{"id", 9}, {"folder_id", 3}}}));
}

TEST_F(RowStreamTest, AFailedReadIsAnErrorEventAndTheStreamGoesOn) {
  http->enqueue(Answer::json(401, {{"code", "PGRST301"}, {"message", "JWT expired"}}));
  auto sub = listen(from("podcasts").stream({"id"}).eq("sheet_id", 7));
  loop.runUntilIdle();
  acceptJoin();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(lists.empty());
  // With no rows from the failed read, the list starts out empty, so this insert yields a list of
  // just one row.
  change(topic(), "INSERT", {{"id", 4}, {"sheet_id", 7}}, json::object());
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], Rows({{{"id", 4}, {"sheet_id", 7}}}));
}

TEST_F(RowStreamTest, CancellingLeavesTheChannelAndOrderAndLimitHold) {
  http->enqueue(Answer::json(200, json::array({{{"id", 1}, {"created_at", "2025-01-01"}}})));
  // The false asks for descending order, which shows in the address below as desc.nullslast.
  auto sub = listen(from("podcasts").stream({"id"}).eq("sheet_id", 7).order("created_at", false).limit(1));
  loop.runUntilIdle();
  acceptJoin();
  EXPECT_EQ(http->lastRequest().url,
            "https://project.test/rest/v1/podcasts?select=*&sheet_id=eq.7&order=created_at.desc.nullslast&limit=1");
  // Order and limit are applied again after a change: the newer row sorts first, and the limit of
  // 1 pushes row 1 out.
  change(topic(), "INSERT", {{"id", 2}, {"created_at", "2025-02-01"}}, json::object());
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], Rows({{{"id", 2}, {"created_at", "2025-02-01"}}}));
  // This was the only channel, so cancelling sends its leave and closes the socket as well.
  sub.cancel();
  loop.runUntilIdle();
  EXPECT_EQ(sent("phx_leave").size(), 1u);
  EXPECT_FALSE(socket()->isOpen());
  EXPECT_EQ(realtime->channelCount(), 0u);
}

}  // namespace
}  // namespace platform::supabase
