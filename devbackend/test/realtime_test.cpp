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

// A realtime client as the app's would be: Phoenix JSON messages over a WebSocket.
class RealtimeClient {
 public:
  explicit RealtimeClient(std::uint16_t port) : _ws(_io) {
    asio::ip::tcp::resolver resolver(_io);
    asio::connect(beast::get_lowest_layer(_ws), resolver.resolve("127.0.0.1", std::to_string(port)));
    _ws.handshake("127.0.0.1", std::string{"/realtime/v1/websocket?apikey="} + kAnonKey + "&vsn=1.0.0");
  }

  void send(const Json& message) { _ws.write(asio::buffer(message.dump())); }

  // The next message, waiting at most a few seconds for the server to write it.
  Json next() {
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
};

class RealtimeTest : public ::testing::Test {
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
};

TEST_F(RealtimeTest, SubscriberSeesItsOwnRowChangesOnly) {
  const auto mine = sheetOf(alice);
  const auto theirs = sheetOf(bob);
  RealtimeClient client(server.port());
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

TEST_F(RealtimeTest, FilteredStreamHeartbeatsAndRefusals) {
  const auto first = sheetOf(alice);
  const auto second = sheetOf(alice);
  RealtimeClient client(server.port());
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

}  // namespace
}  // namespace devbackend::testing
