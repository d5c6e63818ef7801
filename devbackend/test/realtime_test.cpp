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
  RealtimeClient(std::uint16_t port, std::string vsn) : _ws(_io), _arrays(vsn == "2.0.0") {
    asio::ip::tcp::resolver resolver(_io);
    asio::connect(beast::get_lowest_layer(_ws), resolver.resolve("127.0.0.1", std::to_string(port)));
    _ws.handshake("127.0.0.1", std::string{"/realtime/v1/websocket?apikey="} + kAnonKey + (vsn.empty() ? "" : "&vsn=" + vsn));
  }

  void send(const Json& message) {
    if (!_arrays || !message.is_object()) return sendRaw(message);
    const auto field = [&](const char* key) { return message.contains(key) ? message[key] : Json{}; };
    sendRaw(Json::array({field("join_ref"), field("ref"), field("topic"), field("event"), field("payload")}));
  }
  void sendRaw(const Json& frame) { _ws.write(asio::buffer(frame.dump())); }

  Json next() {
    const Json frame = nextRaw();
    if (frame.is_null()) return frame;
    if (!_arrays) {
      EXPECT_TRUE(frame.is_object()) << frame.dump();
      return frame;
    }
    EXPECT_TRUE(frame.is_array() && frame.size() == 5) << frame.dump();
    if (!frame.is_array() || frame.size() != 5) return Json{};
    return Json{{"join_ref", frame[0]}, {"ref", frame[1]}, {"topic", frame[2]}, {"event", frame[3]}, {"payload", frame[4]}};
  }

  // The next frame, waiting at most a few seconds for the server to write it.
  Json nextRaw() {
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code error;
    _ws.async_read(buffer, [&](beast::error_code ec, std::size_t) {
      error = ec;
      done = true;
    });
    _io.restart();
    _io.run_for(std::chrono::seconds{10});
    if (!done) {
      beast::get_lowest_layer(_ws).cancel();
      _io.restart();
      _io.run();
      return Json{};
    }
    if (error) return Json{};
    return Json::parse(beast::buffers_to_string(buffer.data()));
  }

  // The next message that is not a reply or a system notice.
  Json nextChange() {
    for (int i = 0; i < 10; ++i) {
      auto message = next();
      if (message.is_null() || message["event"] == "postgres_changes") return message;
    }
    return Json{};
  }

  Json join(const std::string& topic, const Json& bindings, const std::string& token) {
    send({{"topic", topic}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
          {"payload", {{"config", {{"postgres_changes", bindings}}}, {"access_token", token}}}});
    return next();
  }

 private:
  asio::io_context _io;
  beast::websocket::stream<asio::ip::tcp::socket> _ws;
  bool _arrays;
};

class RealtimeTest : public ::testing::TestWithParam<std::string> {
 protected:
  TestServer server;
  Session alice = server.signUpAnonymously();
  Session bob = server.signUpAnonymously();

  Json sheetOf(const Session& owner) {
    auto folder = server.rest("POST", "review_sheet_folders", {{"name", "F"}}, owner, {"Prefer: return=representation"}).json()[0];
    return server.rest("POST", "review_sheets", {{"folder_id", folder["id"]}, {"name", "S"}}, owner,
                       {"Prefer: return=representation"})
        .json()[0];
  }

  RealtimeClient connect() { return RealtimeClient(server.port(), GetParam()); }
};

TEST_P(RealtimeTest, SubscriberSeesItsOwnRowChangesOnly) {
  const auto mine = sheetOf(alice);
  const auto theirs = sheetOf(bob);
  auto client = connect();
  auto joined = client.join("realtime:sheets",
                            Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}},
                                         {{"event", "UPDATE"}, {"schema", "public"}, {"table", "review_sheets"},
                                          {"filter", "id=eq." + theirs["id"].dump()}}}),
                            alice.accessToken);
  ASSERT_EQ(joined["payload"]["status"], "ok") << joined.dump();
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
  EXPECT_EQ(change["payload"]["ids"], Json::array({bindings[0]["id"]}));

  // Writes made by procedures reach subscribers too.
  server.rest("POST", "rpc/delete_folder", {{"p_folder_id", mine["folder_id"]}}, alice);
  auto deleted = client.nextChange();
  EXPECT_FALSE(deleted["payload"]["data"]["record"]["deleted_at"].is_null());
}

TEST_P(RealtimeTest, FilteredStreamHeartbeatsAndRefusals) {
  const auto first = sheetOf(alice);
  const auto second = sheetOf(alice);
  auto client = connect();
  auto joined = client.join("realtime:one",
                            Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"},
                                          {"filter", "id=in.(" + second["id"].dump() + ",999)"}}}),
                            alice.accessToken);
  ASSERT_EQ(joined["payload"]["status"], "ok");
  client.send(Json::parse(R"({"topic":"realtime:odd","event":"phx_join","payload":{"config":{"postgres_changes":[{"event":5}]}}})"));
  client.send(Json::parse(R"({"topic":7,"event":[]})"));
  client.send({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "7"}});
  bool sawHeartbeat = false;
  for (int i = 0; i < 3 && !sawHeartbeat; ++i) {
    auto message = client.next();
    sawHeartbeat = message["topic"] == "phoenix" && message["ref"] == "7" && message["payload"]["status"] == "ok";
  }
  EXPECT_TRUE(sawHeartbeat);

  server.rest("PATCH", "review_sheets?id=eq." + first["id"].dump(), {{"name", "one"}}, alice);
  server.rest("PATCH", "review_sheets?id=eq." + second["id"].dump(), {{"name", "two"}}, alice);
  EXPECT_EQ(client.nextChange()["payload"]["data"]["record"]["name"], "two");

  EXPECT_EQ(client.join("realtime:bad", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"},
                                                       {"filter", "id=like.x"}}}),
                        alice.accessToken)["payload"]["status"],
            "error");
  EXPECT_EQ(client.join("realtime:bad2", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "auth_users"}}}),
                        alice.accessToken)["payload"]["status"],
            "error");
  EXPECT_EQ(client.join("realtime:bad3", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}}}),
                        "not-a-token")["payload"]["status"],
            "error");
}

TEST_P(RealtimeTest, BroadcastPresenceAndLeaveAreAnsweredInTheConnectionsFormat) {
  const auto sheet = sheetOf(alice);
  auto client = connect();
  ASSERT_EQ(client.join("realtime:room", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "review_sheets"}}}),
                        alice.accessToken)["payload"]["status"],
            "ok");
  EXPECT_EQ(client.next()["event"], "system");
  for (const char* event : {"broadcast", "presence"}) {
    client.send({{"topic", "realtime:room"}, {"event", event}, {"ref", event}, {"join_ref", "1"},
                 {"payload", {{"type", event}, {"event", "ping"}}}});
    const auto reply = client.next();
    EXPECT_EQ(reply["event"], "phx_reply") << event;
    EXPECT_EQ(reply["ref"], event);
    EXPECT_EQ(reply["payload"]["status"], "ok");
  }
  client.send({{"topic", "realtime:room"}, {"event", "phx_leave"}, {"ref", "9"}, {"join_ref", "1"}, {"payload", Json::object()}});
  EXPECT_EQ(client.next()["payload"]["status"], "ok");
  EXPECT_EQ(client.next()["event"], "phx_close");
  // Left: a change is no longer delivered, so the next frame is the heartbeat's reply.
  server.rest("PATCH", "review_sheets?id=eq." + sheet["id"].dump(), {{"name", "gone"}}, alice);
  client.send({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "10"}});
  EXPECT_EQ(client.next()["ref"], "10");
}

INSTANTIATE_TEST_SUITE_P(Versions, RealtimeTest, ::testing::Values("", "1.0.0", "2.0.0"), [](const auto& info) {
  return info.param.empty() ? std::string{"Default"} : "V" + info.param.substr(0, 1);
});

class RealtimeFramesTest : public ::testing::Test {
 protected:
  TestServer server;
  Session alice = server.signUpAnonymously();
};

TEST_F(RealtimeFramesTest, Version2SpeaksArraysWithJoinReferences) {
  RealtimeClient client(server.port(), "2.0.0");
  client.sendRaw(Json::array({nullptr, "3", "phoenix", "heartbeat", Json::object()}));
  EXPECT_EQ(client.nextRaw(), Json::parse(R"([null,"3","phoenix","phx_reply",{"status":"ok","response":{}}])"));

  // An object frame is not 2.0.0: dropped, and the connection stays.
  client.sendRaw({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "4"}});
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
  EXPECT_TRUE(change[1].is_null());
  EXPECT_EQ(change[2], "realtime:s");
  EXPECT_EQ(change[3], "postgres_changes");
  EXPECT_EQ(change[4]["data"]["record"]["name"], "New");
}

TEST_F(RealtimeFramesTest, AnUnknownVersionIsRefusedBeforeTheUpgrade) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  asio::ip::tcp::resolver resolver(io);
  asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(server.port())));
  beast::http::request<beast::http::empty_body> upgrade{beast::http::verb::get,
                                                        std::string{"/realtime/v1/websocket?apikey="} + kAnonKey + "&vsn=3.0.0", 11};
  upgrade.set(beast::http::field::host, "127.0.0.1");
  upgrade.set(beast::http::field::connection, "Upgrade");
  upgrade.set(beast::http::field::upgrade, "websocket");
  upgrade.set(beast::http::field::sec_websocket_version, "13");
  upgrade.set(beast::http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  beast::http::write(socket, upgrade);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(socket, buffer, response);
  EXPECT_EQ(response.result_int(), 400u);
  EXPECT_EQ(Json::parse(response.body())["message"], "Unsupported realtime protocol version vsn=3.0.0; use 1.0.0 or 2.0.0");
}

}  // namespace
}  // namespace devbackend::testing
