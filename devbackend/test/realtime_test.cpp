/*
 * Checks the realtime endpoint through a blocking WebSocket client, and in one test by driving the
 * hub directly on the server thread. The client hides the two frame shapes, so one group of tests
 * runs unchanged with no version, 1.0.0 and 2.0.0, while a second group looks at raw arrays,
 * binary frames and a refused upgrade. A test connects, joins a topic, reads the join reply, then
 * causes row changes over REST or sends messages and reads what arrives. Frames come out one at a
 * time in arrival order, so a frame left unread shifts the checks after it.
 */
#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using Json = nlohmann::json;

// A realtime client as the app's would be: Phoenix JSON messages over a WebSocket, in
// the frame shape of `vsn` ("" sends none). Tests speak objects; arrays are
// converted on the way in and out, and every frame read must have the version's shape.
class RealtimeClient {
 public:
  // Connects and completes the handshake before returning. These calls throw on failure, so a
  // refused connection ends the test. Array frames are used for "2.0.0" alone; "" and "1.0.0" both
  // speak objects.
  RealtimeClient(std::uint16_t port, std::string vsn) : _ws(_io), _arrays(vsn == "2.0.0") {
    asio::ip::tcp::resolver resolver(_io);
    asio::connect(beast::get_lowest_layer(_ws), resolver.resolve("127.0.0.1", std::to_string(port)));
    _ws.handshake("127.0.0.1", std::string{"/realtime/v1/websocket?apikey="} + kAnonKey + (vsn.empty() ? "" : "&vsn=" + vsn));
  }

  // For 2.0.0 the object becomes [join_ref, ref, topic, event, payload], with null for an absent
  // key: a heartbeat with ref "7" goes out as [null,"7","phoenix","heartbeat",{}]. Whatever is not
  // an object is sent as it stands.
  void send(const Json& message) {
    if (!_arrays || !message.is_object()) return sendRaw(message);
    // The contains() check is needed because message is const, and operator[] on a const Json has
    // undefined behaviour for a missing key.
    const auto field = [&](const char* key) { return message.contains(key) ? message[key] : Json{}; };
    sendRaw(Json::array({field("join_ref"), field("ref"), field("topic"), field("event"), field("payload")}));
  }
  void sendRaw(const Json& frame) { _ws.write(asio::buffer(frame.dump())); }
  void sendBinary(const std::string& bytes) {
    // The mode stays on the stream until it is changed, so it is set back to text afterwards.
    // Otherwise the next JSON message would go out as a binary frame.
    _ws.binary(true);
    _ws.write(asio::buffer(bytes));
    _ws.text(true);
  }

  // Returns an object in either version, so tests can read fields by name. Null means that nothing
  // usable arrived.
  Json next() {
    const Json frame = nextRaw();
    if (frame.is_null()) return frame;
    if (!_arrays) {
      EXPECT_TRUE(frame.is_object()) << frame.dump();
      return frame;
    }
    EXPECT_TRUE(frame.is_array() && frame.size() == 5) << frame.dump();
    // EXPECT records the failure but carries on, so the shape is tested again before frame[0] to
    // frame[4] are read.
    if (!frame.is_array() || frame.size() != 5) return Json{};
    return Json{{"join_ref", frame[0]}, {"ref", frame[1]}, {"topic", frame[2]}, {"event", frame[3]}, {"payload", frame[4]}};
  }

  // The next frame, waiting at most a few seconds for the server to write it.
  Json nextRaw() {
    // The read handler writes to these locals, so the function must not return while a read is
    // still pending.
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code error;
    _ws.async_read(buffer, [&](beast::error_code ec, std::size_t) {
      error = ec;
      done = true;
    });
    // An io_context that has run out of work stays stopped, and run_for would return at once
    // without this.
    _io.restart();
    // Returns as soon as the read completes, so the full ten seconds are spent only when no frame
    // comes.
    _io.run_for(std::chrono::seconds{10});
    if (!done) {
      // Cancelling makes the pending read finish with an error, and the run() below delivers its
      // handler while the locals it refers to still exist.
      beast::get_lowest_layer(_ws).cancel();
      _io.restart();
      _io.run();
      return Json{};
    }
    // Callers see the same null for a closed connection as for a timeout.
    if (error) return Json{};
    return Json::parse(beast::buffers_to_string(buffer.data()));
  }

  // The next message that is not a reply or a system notice.
  Json nextChange() {
    // The bound makes a stream of other events end in null instead of looping on. A null frame
    // ends the search at once, since waiting again on a silent or closed connection would only add
    // delay.
    for (int i = 0; i < 10; ++i) {
      auto message = next();
      if (message.is_null() || message["event"] == "postgres_changes") return message;
    }
    return Json{};
  }

  Json join(const std::string& topic, const Json& bindings, const std::string& token) {
    return joinWith(topic, {{"postgres_changes", bindings}}, token);
  }
  // Without a token the channel is joined with the anonymous key only.
  Json joinWith(const std::string& topic, const Json& config, const std::string& token) {
    // The next frame is taken to be the join reply, so a client that is already in use must have
    // read its earlier frames first. Both references are "1", and later messages on the channel
    // repeat that join_ref.
    Json payload{{"config", config}};
    if (!token.empty()) payload["access_token"] = token;
    send({{"topic", topic}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"}, {"payload", payload}});
    return next();
  }

  // The reply to the message sent with `ref`, skipping at most a few other messages.
  Json replyTo(const std::string& ref) {
    // Skipped frames are dropped and cannot be read later, so this suits tests that no longer need
    // them.
    for (int i = 0; i < 10; ++i) {
      auto message = next();
      if (message.is_null() || (message["event"] == "phx_reply" && message["ref"] == ref)) return message;
    }
    return Json{};
  }

 private:
  // Declared before _ws, which is built on it. Members are destroyed in reverse order, so the
  // stream goes first.
  asio::io_context _io;
  beast::websocket::stream<asio::ip::tcp::socket> _ws;
  bool _arrays;
};

// The parameter is the vsn value put in the connection URL. Tests written against the object form
// therefore cover each frame shape.
class RealtimeTest : public ::testing::TestWithParam<std::string> {
 protected:
  TestServer server;
  Session alice = server.signUpAnonymously();
  Session bob = server.signUpAnonymously();

  // Makes a new folder on each call and returns the full row, including the folder_id that the
  // folder deletion below needs.
  Json sheetOf(const Session& owner) {
    auto folder = server.rest("POST", "review_sheet_folders", {{"name", "F"}}, owner, {"Prefer: return=representation"}).json()[0];
    return server.rest("POST", "review_sheets", {{"folder_id", folder["id"]}, {"name", "S"}}, owner,
                       {"Prefer: return=representation"})
        .json()[0];
  }

  // The client is built in place in the caller's variable, which is required because an io_context
  // can be neither copied nor moved.
  RealtimeClient connect() { return RealtimeClient(server.port(), GetParam()); }
};

TEST_P(RealtimeTest, SubscriberSeesItsOwnRowChangesOnly) {
  const auto mine = sheetOf(alice);
  const auto theirs = sheetOf(bob);
  // Connecting after the sheets exist keeps their inserts out of the stream.
  auto client = connect();
  // The first binding takes any change to the table, the second updates of bob's sheet alone.
  // Alice may ask for the second, but it must not bring her anything.
  auto joined = client.join("realtime:sheets",
                            Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}},
                                         {{"event", "UPDATE"}, {"schema", "public"}, {"table", "review_sheets"},
                                          {"filter", "id=eq." + theirs["id"].dump()}}}),
                            alice.accessToken);
  ASSERT_EQ(joined["payload"]["status"], "ok") << joined.dump();
  // The reply lists the bindings in the order sent and gives each an id. A later change names the
  // bindings it matched by those ids.
  const auto bindings = joined["payload"]["response"]["postgres_changes"];
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[1]["filter"], "id=eq." + theirs["id"].dump());

  // Bob's change comes first; Alice must get only her own, even through a filter naming Bob's row.
  server.rest("PATCH", "review_sheets?id=eq." + theirs["id"].dump(), {{"name", "bob's"}}, bob);
  server.rest("PATCH", "review_sheets?id=eq." + mine["id"].dump(), {{"content", "## new"}}, alice);
  auto change = client.nextChange();
  ASSERT_FALSE(change.is_null());
  EXPECT_EQ(change["payload"]["data"]["type"], "UPDATE");
  EXPECT_EQ(change["payload"]["data"]["record"]["id"], mine["id"]);
  EXPECT_EQ(change["payload"]["data"]["record"]["content"], "## new");
  // Just the first id is listed, because the second binding's filter names bob's row and this
  // change is in alice's.
  EXPECT_EQ(change["payload"]["ids"], Json::array({bindings[0]["id"]}));

  // Writes made by procedures reach subscribers too.
  server.rest("POST", "rpc/delete_folder", {{"p_folder_id", mine["folder_id"]}}, alice);
  auto deleted = client.nextChange();
  // Deleting the folder reaches its sheet as a change that sets deleted_at. If no frame arrived,
  // the missing keys would read as null and the check would still fail.
  EXPECT_FALSE(deleted["payload"]["data"]["record"]["deleted_at"].is_null());
}

TEST_P(RealtimeTest, FilteredStreamHeartbeatsAndRefusals) {
  const auto first = sheetOf(alice);
  const auto second = sheetOf(alice);
  auto client = connect();
  // The list form of the filter matches any id in it. 999 matches none of the sheets made here and
  // must not disturb the other entry.
  auto joined = client.join("realtime:one",
                            Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"},
                                          {"filter", "id=in.(" + second["id"].dump() + ",999)"}}}),
                            alice.accessToken);
  ASSERT_EQ(joined["payload"]["status"], "ok");
  // A binding whose event is a number, then a message with a topic and event of the wrong types.
  // Neither may end the connection, which the heartbeat after them shows.
  client.send(Json::parse(R"({"topic":"realtime:odd","event":"phx_join","payload":{"config":{"postgres_changes":[{"event":5}]}}})"));
  client.send(Json::parse(R"({"topic":7,"event":[]})"));
  client.send({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "7"}});
  bool sawHeartbeat = false;
  // Other frames, such as the system notice that follows a join, may come before the heartbeat's
  // reply, so up to three are read.
  for (int i = 0; i < 3 && !sawHeartbeat; ++i) {
    auto message = client.next();
    sawHeartbeat = message["topic"] == "phoenix" && message["ref"] == "7" && message["payload"]["status"] == "ok";
  }
  EXPECT_TRUE(sawHeartbeat);

  server.rest("PATCH", "review_sheets?id=eq." + first["id"].dump(), {{"name", "one"}}, alice);
  server.rest("PATCH", "review_sheets?id=eq." + second["id"].dump(), {{"name", "two"}}, alice);
  // The change to the first sheet was made earlier, so seeing "two" next shows that "one" was
  // filtered out, without waiting for a timeout.
  EXPECT_EQ(client.nextChange()["payload"]["data"]["record"]["name"], "two");

  // The three joins that follow must each be refused, for an unsupported filter operator, a table
  // that is not open to subscribers and a bad token.
  EXPECT_EQ(client.join("realtime:bad", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"},
                                                       {"filter", "id=like.x"}}}),
                        alice.accessToken)["payload"]["status"],
            "error");
  EXPECT_EQ(client.join("realtime:bad2", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "auth_users"}}}),
                        alice.accessToken)["payload"]["status"],
            "error");
  // A bad token fails the join; it does not fall back to the anonymous key as a missing token
  // does.
  EXPECT_EQ(client.join("realtime:bad3", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}}}),
                        "not-a-token")["payload"]["status"],
            "error");
}

TEST_P(RealtimeTest, BroadcastReachesTheTopicAndPresenceFollowsItsClients) {
  auto one = connect();
  auto two = connect();
  // This client asks for its own broadcasts back. The second one leaves self unset, which must
  // count as off.
  ASSERT_EQ(one.joinWith("realtime:room", {{"broadcast", {{"self", true}}}, {"presence", {{"key", "one"}, {"enabled", true}}}},
                         alice.accessToken)["payload"]["status"],
            "ok");
  // The state follows the join reply and has to be read here, or the next check would get it
  // instead.
  EXPECT_EQ(one.next()["event"], "presence_state");
  ASSERT_EQ(two.joinWith("realtime:room", {{"presence", {{"key", "two"}, {"enabled", true}}}}, bob.accessToken)["payload"]["status"],
            "ok");
  // Empty although the first client has joined with a key: presence lists what clients track, and
  // joining alone tracks nothing.
  const auto empty = two.next();
  EXPECT_EQ(empty["event"], "presence_state");
  EXPECT_EQ(empty["payload"], Json::object());

  const auto message = [](const char* event, const char* ref, const Json& payload) {
    return Json{{"topic", "realtime:room"}, {"event", event}, {"ref", ref}, {"join_ref", "1"}, {"payload", payload}};
  };
  const auto track = [](const Json& state) { return Json{{"type", "presence"}, {"event", "track"}, {"payload", state}}; };
  const Json note{{"type", "broadcast"}, {"event", "note"}, {"payload", {{"n", 1}}}};
  one.send(message("broadcast", "b1", note));
  // With self on, the sender's own copy comes before the reply to "b1".
  EXPECT_EQ(one.next()["payload"], note) << "self is on";
  EXPECT_EQ(one.next()["ref"], "b1");
  const auto heard = two.next();
  EXPECT_EQ(heard["event"], "broadcast");
  EXPECT_EQ(heard["payload"], note);
  two.send(message("broadcast", "b2", note));
  EXPECT_EQ(two.next()["ref"], "b2") << "self is off: only the reply";
  // Reading this also clears the queue, so the next frame for this client is the presence change.
  EXPECT_EQ(one.next()["event"], "broadcast");

  two.send(message("presence", "p1", track({{"mood", "calm"}})));
  // The reply comes first, then the presence_diff, which goes to the tracking client as well as to
  // the others.
  EXPECT_EQ(two.next()["ref"], "p1");
  for (auto* client : {&two, &one}) {
    const auto diff = client->next();
    EXPECT_EQ(diff["event"], "presence_diff");
    EXPECT_EQ(diff["payload"]["joins"]["two"]["metas"][0]["mood"], "calm");
    EXPECT_EQ(diff["payload"]["leaves"], Json::object());
  }
  {
    // A later joiner gets the state; what it tracks leaves when its connection closes.
    auto three = connect();
    // Joins with no token and no presence key, so anonymous clients may use a channel and the
    // server has to choose the key.
    ASSERT_EQ(three.joinWith("realtime:room", {{"presence", {{"enabled", true}}}}, "")["payload"]["status"], "ok");
    const auto state = three.next();
    EXPECT_EQ(state["event"], "presence_state");
    // One entry, because the first client never tracked anything and this one has not done so yet.
    ASSERT_EQ(state["payload"].size(), 1u) << state.dump();
    EXPECT_EQ(state["payload"]["two"]["metas"][0]["mood"], "calm");
    three.send(message("presence", "p2", track({{"mood", "new"}})));
    EXPECT_EQ(three.next()["ref"], "p2");
    // The first entry is taken without naming it, as the test does not know the key the server
    // chose. Reading it also confirms that the join was announced before the client goes out of
    // scope.
    EXPECT_EQ(one.next()["payload"]["joins"].begin().value()["metas"][0]["mood"], "new");
  }
  // The third client was destroyed at the brace above, which drops its socket without a closing
  // handshake. The server must notice that and announce the leave.
  const auto gone = one.next();
  EXPECT_EQ(gone["event"], "presence_diff");
  EXPECT_EQ(gone["payload"]["leaves"].begin().value()["metas"][0]["mood"], "new");

  // Tracking again replaces the state; untracking removes it.
  two.send(message("presence", "p3", track({{"mood", "busy"}})));
  // A replacement arrives as one diff with both sides: the old "calm" under leaves and the new
  // "busy" under joins.
  const auto replaced = one.next()["payload"];
  EXPECT_EQ(replaced["joins"]["two"]["metas"][0]["mood"], "busy");
  EXPECT_EQ(replaced["leaves"]["two"]["metas"][0]["mood"], "calm");
  two.send(message("presence", "p4", {{"type", "presence"}, {"event", "untrack"}}));
  EXPECT_EQ(one.next()["payload"]["leaves"]["two"]["metas"][0]["mood"], "busy");
  two.send(message("presence", "p5", track("not an object")));
  // Uses replyTo because this client still has unread frames, such as the diffs caused by the
  // third client and by "p3" and "p4".
  EXPECT_EQ(two.replyTo("p5")["payload"]["status"], "error");
}

TEST_P(RealtimeTest, LeftChannelsHearNothingMore) {
  const auto sheet = sheetOf(alice);
  auto client = connect();
  ASSERT_EQ(client.join("realtime:room", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}}}),
                        alice.accessToken)["payload"]["status"],
            "ok");
  // A join with table bindings is followed by a system notice. It is read here so that the leave
  // reply is next.
  EXPECT_EQ(client.next()["event"], "system");
  client.send({{"topic", "realtime:room"}, {"event", "phx_leave"}, {"ref", "9"}, {"join_ref", "1"}, {"payload", Json::object()}});
  // Leaving gives two frames, the reply and then phx_close. Both must be read for the heartbeat
  // check below to mean anything.
  EXPECT_EQ(client.next()["payload"]["status"], "ok");
  EXPECT_EQ(client.next()["event"], "phx_close");
  // Left: a change is no longer delivered, so the next frame is the heartbeat's reply.
  server.rest("PATCH", "review_sheets?id=eq." + sheet["id"].dump(), {{"name", "gone"}}, alice);
  client.send({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "10"}});
  EXPECT_EQ(client.next()["ref"], "10");
  // No rules say who may use a private channel, so none may.
  const auto refused = client.joinWith("realtime:secret", {{"private", true}}, alice.accessToken);
  EXPECT_EQ(refused["payload"]["status"], "error");
}

// Test names may not be empty or contain dots, so "" becomes Default, "1.0.0" becomes V1 and
// "2.0.0" becomes V2. A further version with the same first digit would give a duplicate name.
INSTANTIATE_TEST_SUITE_P(Versions, RealtimeTest, ::testing::Values("", "1.0.0", "2.0.0"), [](const auto& info) {
  return info.param.empty() ? std::string{"Default"} : "V" + info.param.substr(0, 1);
});

// Not parameterised, since these tests depend on particular versions and name them themselves.
class RealtimeFramesTest : public ::testing::Test {
 protected:
  TestServer server;
  Session alice = server.signUpAnonymously();
};

TEST_F(RealtimeFramesTest, Version2SpeaksArraysWithJoinReferences) {
  RealtimeClient client(server.port(), "2.0.0");
  // A heartbeat belongs to no channel, so its join reference is null and comes back as null.
  client.sendRaw(Json::array({nullptr, "3", "phoenix", "heartbeat", Json::object()}));
  EXPECT_EQ(client.nextRaw(), Json::parse(R"([null,"3","phoenix","phx_reply",{"status":"ok","response":{}}])"));

  // An object frame is not 2.0.0: dropped, and the connection stays.
  client.sendRaw({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "4"}});
  // If the object frame before it had been answered, that reply would be read first and the "5"
  // check would fail. The client picks "j1", and the server must repeat it on the frames of this
  // channel.
  client.sendRaw(Json::array({"j1", "5", "realtime:s", "phx_join",
                              {{"config", {{"postgres_changes", Json::array({{{"event", "INSERT"}, {"schema", "public"},
                                                                              {"table", "review_sheet_folders"}}})}}},
                               {"access_token", alice.accessToken}}}));
  const auto joined = client.nextRaw();
  ASSERT_TRUE(joined.is_array()) << joined.dump();
  EXPECT_EQ(joined[0], "j1");
  EXPECT_EQ(joined[1], "5");
  EXPECT_EQ(joined[3], "phx_reply");
  const auto system = client.nextRaw();
  EXPECT_EQ(system[0], "j1");
  EXPECT_EQ(system[3], "system");

  server.rest("POST", "review_sheet_folders", {{"name", "New"}}, alice);
  const auto change = client.nextRaw();
  ASSERT_TRUE(change.is_array()) << change.dump();
  EXPECT_EQ(change[0], "j1");
  // The server pushes a change on its own account, so there is no message reference to answer,
  // while the join reference still names the channel's join.
  EXPECT_TRUE(change[1].is_null());
  EXPECT_EQ(change[2], "realtime:s");
  EXPECT_EQ(change[3], "postgres_changes");
  EXPECT_EQ(change[4]["data"]["record"]["name"], "New");
}

// A 2.0.0 broadcast as the client writes it in binary: kind 3, five field lengths,
// the payload's encoding, the fields, the payload.
std::string binaryBroadcast(const std::string& ref, const std::string& topic, const std::string& event,
                            const std::string& payload, char encoding = 1) {
  // For ref "7", topic "realtime:chat" and event "note" the header is 3, 1, 1, 13, 4, 0, 1: the
  // kind, the lengths of "j", ref, topic and event, an empty fifth field and the encoding. A
  // length is one byte, so a field over 255 bytes would wrap. The list of characters keeps the
  // zero byte, at which a C string literal would end.
  std::string frame{'\x03', '\x01', static_cast<char>(ref.size()), static_cast<char>(topic.size()),
                    static_cast<char>(event.size()), '\x00', encoding};
  // The payload has no length of its own; it runs to the end of the frame.
  return frame + "j" + ref + topic + event + payload;
}

TEST_F(RealtimeFramesTest, BinaryBroadcastsOfVersion2ReachEveryVersion) {
  RealtimeClient sender(server.port(), "2.0.0");
  RealtimeClient listener(server.port(), "1.0.0");
  for (auto* client : {&sender, &listener}) {
    // Without presence or table bindings the join reply is the one frame to read, so the next is
    // the one under test.
    ASSERT_EQ(client->joinWith("realtime:chat", {{"broadcast", {{"self", false}}}}, "")["payload"]["status"], "ok");
  }
  sender.sendBinary(binaryBroadcast("7", "realtime:chat", "note", R"({"text":"é ✓"})"));
  EXPECT_EQ(sender.next()["ref"], "7");
  const auto heard = listener.next();
  EXPECT_EQ(heard["topic"], "realtime:chat");
  // The listener speaks 1.0.0 and gets an ordinary JSON message. The event name comes from the
  // binary header, and the payload keeps its non-ASCII text.
  EXPECT_EQ(heard["payload"], Json::parse(R"({"type":"broadcast","event":"note","payload":{"text":"é ✓"}})"));

  // A frame that can be taken apart but whose payload cannot be used gets an error reply; one that
  // is cut short or of another kind is dropped without an answer. The truncated frame keeps 12
  // bytes: 7 of header, "j", "9" and the first 3 letters of a topic that claims 13.
  const struct {
    const char* name;
    std::string frame;
    bool answered;
  } refusals[] = {
      {"raw bytes are not served", binaryBroadcast("8", "realtime:chat", "note", "\x01\x02", 0), true},
      {"truncated", binaryBroadcast("9", "realtime:chat", "note", "").substr(0, 12), false},
      {"not JSON", binaryBroadcast("10", "realtime:chat", "note", "{nope"), true},
      {"another kind", "\x04" + binaryBroadcast("11", "realtime:chat", "note", "{}").substr(1), false},
  };
  for (const auto& refusal : refusals) {
    sender.sendBinary(refusal.frame);
    // Nothing is read when no answer is due, yet a stray reply would not go unseen: it would stay
    // queued and upset the check for ref "12".
    if (refusal.answered) EXPECT_EQ(sender.next()["payload"]["status"], "error") << refusal.name;
  }
  // Nothing reached the listener, and the sender's connection stays.
  sender.send({{"topic", "realtime:chat"}, {"event", "broadcast"}, {"ref", "12"}, {"join_ref", "j"},
               {"payload", {{"type", "broadcast"}, {"event", "last"}, {"payload", Json::object()}}}});
  EXPECT_EQ(sender.next()["ref"], "12");
  EXPECT_EQ(listener.next()["payload"]["event"], "last");
}

TEST_F(RealtimeFramesTest, AConnectionClosedWhileMessagesGoOutLeavesAfterThem) {
  // The session closes its connection from inside a send when the client stops reading.
  server.onServerThread([](Backend& backend) {
    RealtimeHub& hub = backend.realtime();
    // Taken first so that the later counts do not assume an empty hub.
    const auto before = hub.connectionCount();
    // Declared ahead of connect() because the callback needs the id that connect() returns. The
    // flag keeps the callback from disconnecting during the joins that set up the test.
    std::uint64_t slow = 0;
    bool closeOnNext = false;
    std::vector<Json> heard;
    slow = hub.connect([&](const std::string&) {
      // Runs inside the hub's own delivery, so the hub has to cope with a connection going away
      // while it is still sending to the channel.
      if (closeOnNext) hub.disconnect(slow);
    });
    const auto other = hub.connect([&](const std::string& text) { heard.push_back(Json::parse(text)); });
    const auto joinAndTrack = [&](std::uint64_t id, const char* key) {
      hub.receive(id, Json{{"topic", "t"}, {"event", "phx_join"}, {"ref", "1"},
                           {"payload", {{"config", {{"broadcast", {{"self", true}}}, {"presence", {{"key", key}, {"enabled", true}}}}}}}}
                          .dump());
      hub.receive(id, Json{{"topic", "t"}, {"event", "presence"}, {"ref", "2"},
                           {"payload", {{"type", "presence"}, {"event", "track"}, {"payload", {{"k", key}}}}}}
                          .dump());
    };
    joinAndTrack(slow, "slow");
    joinAndTrack(other, "other");
    // Set after both connections have joined and tracked, so that the broadcast below is what
    // triggers the close.
    closeOnNext = true;
    // Drops the join and presence frames, so that heard[0] to heard[2] are the results of the
    // broadcast alone.
    heard.clear();
    hub.receive(other, R"({"topic":"t","event":"broadcast","ref":"3","payload":{"type":"broadcast","event":"x"}})");
    // Two connections were added and one has closed itself by the time receive() returns.
    EXPECT_EQ(hub.connectionCount(), before + 1);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0]["event"], "broadcast");
    EXPECT_EQ(heard[1]["ref"], "3");
    // The leave comes last: the broadcast and its reply are finished before the others hear that
    // the connection is gone.
    EXPECT_EQ(heard[2]["payload"]["leaves"]["slow"]["metas"][0]["k"], "slow");
    hub.disconnect(other);
    // A second disconnect with the same id must change nothing, so the count ends at its starting
    // value and not one below. The callback writes to the local heard, so it has to be
    // disconnected before this function ends.
    hub.disconnect(other);
    EXPECT_EQ(hub.connectionCount(), before);
  });
}

TEST_F(RealtimeFramesTest, AnUnknownVersionIsRefusedBeforeTheUpgrade) {
  // Speaks plain HTTP, because RealtimeClient throws when a handshake is refused and the reply's
  // body would be lost.
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  asio::ip::tcp::resolver resolver(io);
  asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(server.port())));
  // The 11 is Beast's notation for HTTP/1.1, which a WebSocket upgrade needs.
  beast::http::request<beast::http::empty_body> upgrade{beast::http::verb::get,
                                                        std::string{"/realtime/v1/websocket?apikey="} + kAnonKey + "&vsn=3.0.0", 11};
  // With these headers the upgrade request is complete, which leaves the version as the reason for
  // refusing it.
  upgrade.set(beast::http::field::host, "127.0.0.1");
  upgrade.set(beast::http::field::connection, "Upgrade");
  upgrade.set(beast::http::field::upgrade, "websocket");
  upgrade.set(beast::http::field::sec_websocket_version, "13");
  upgrade.set(beast::http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  beast::http::write(socket, upgrade);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(socket, buffer, response);
  // An accepted upgrade would answer 101. The 400 arrives as a normal response whose JSON body
  // names the versions that are served.
  EXPECT_EQ(response.result_int(), 400u);
  EXPECT_EQ(Json::parse(response.body())["message"], "Unsupported realtime protocol version vsn=3.0.0; use 1.0.0 or 2.0.0");
}

}  // namespace
}  // namespace devbackend::testing
