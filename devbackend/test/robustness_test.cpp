/*
 * Checks that the server survives bad input and that demo data can be loaded repeatedly. The first
 * test mixes ordinary requests with raw socket exchanges that a normal HTTP client would not send,
 * then shows that the same server still does regular work. The second loads the seed file twice
 * into one backend and signs in with the credentials from that file.
 */
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devbackend/seed_loader.hpp"
#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

namespace asio = boost::asio;
using Json = nlohmann::json;

// Sends the bytes as they are over a new local connection. With readReply it collects data until
// read_some reports an error, normally the end of the stream, so it returns only once the server
// closes the connection. Without it the socket is closed on return, which plays the client that
// goes away.
std::string exchange(std::uint16_t port, const std::string& bytes, bool readReply) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  asio::write(socket, asio::buffer(bytes));
  std::string reply;
  if (readReply) {
    boost::system::error_code ec;
    std::array<char, 4096> chunk{};
    while (true) {
      const auto n = socket.read_some(asio::buffer(chunk), ec);
      reply.append(chunk.data(), n);
      if (ec) break;
    }
  }
  return reply;
}

TEST(Robustness, SurvivesOversizedBodiesBadJsonDroppedConnectionsAndGarbage) {
  // The second argument is a size limit of 64 KiB, which the 200 KiB upload below exceeds.
  TestServer server({}, 64 * 1024);
  const Session session = server.signUpAnonymously();

  const std::string big(200 * 1024, 'x');
  auto tooBig = server.request("POST", "/storage/v1/object/review-sheets/files/big.pdf", big, session.accessToken);
  EXPECT_EQ(tooBig.status, 413);
  // Refused from its announced length, before any of it is read.
  const auto hugeJson = exchange(server.port(),
                                 "POST /rest/v1/review_sheet_folders HTTP/1.1\r\nHost: x\r\nContent-Length: 9437184\r\n\r\n{",
                                 true);
  EXPECT_NE(hugeJson.find("HTTP/1.1 413"), std::string::npos) << hugeJson;

  auto invalid = server.request("POST", "/rest/v1/review_sheet_folders", "{\"name\": ", session.accessToken);
  EXPECT_EQ(invalid.status, 400);
  EXPECT_EQ(invalid.json()["code"], "PGRST102");
  EXPECT_EQ(server.request("POST", "/auth/v1/signup", "[1,").status, 400);
  // Valid JSON, but an update needs an object of columns, not an array.
  EXPECT_EQ(server.request("PATCH", "/rest/v1/review_sheet_folders?id=eq.1", "[]", session.accessToken).status, 400);

  // A client that goes away mid-request, one that sends garbage, one that stops mid-header.
  exchange(server.port(), "POST /rest/v1/review_sheet_folders HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"na", false);
  static constexpr char kGarbage[] = "\x16\x03\x01\x00\xff garbage\r\n\r\n";
  // The length is passed explicitly because the data contains a zero byte, at which a plain C
  // string would end after three bytes; minus 1 drops the terminator. An empty reply is accepted
  // too, as long as it is not a success.
  const auto garbage = exchange(server.port(), std::string(kGarbage, sizeof kGarbage - 1), true);
  EXPECT_EQ(garbage.find("200 OK"), std::string::npos);
  exchange(server.port(), "GET /rest/v1/review_", false);

  // The real proof of survival: the same process and session still accept and store a row.
  auto after = server.request("POST", "/rest/v1/review_sheet_folders", R"({"name":"still here"})", session.accessToken,
                              {"Prefer: return=representation"});
  EXPECT_EQ(after.status, 201);
  EXPECT_EQ(after.json()[0]["name"], "still here");
  EXPECT_EQ(server.request("GET", "/nowhere").status, 404);
  EXPECT_EQ(server.request("GET", "/rest/v1/review_sheets", "", "", {"apikey: wrong"}).status, 401);
}

}  // namespace
}  // namespace devbackend::testing

namespace devbackend::testing {
namespace {

TEST(Seed, DemoDataLoadsOnceAndSignsIn) {
  const char* seedDir = std::getenv("DEVBACKEND_SEED_DIR");
  ASSERT_NE(seedDir, nullptr) << "DEVBACKEND_SEED_DIR is set by CTest";
  const std::filesystem::path seed = std::filesystem::path(seedDir) / "demo.json";
  // Declared before the server because the seeding callback fills them by reference and the checks
  // below read them afterwards.
  std::vector<SeedUser> first;
  std::vector<SeedUser> second;
  TestServer server([&](Backend& backend) {
    first = SeedLoader::load(backend, seed).value();
    // The second load must find the existing user and report it as not created. value() throws if
    // a load failed.
    second = SeedLoader::load(backend, seed).value();
  });
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].created);
  EXPECT_FALSE(second[0].created);
  const auto demo = nlohmann::json::parse(std::ifstream(seed))["users"][0];
  const auto session = TestServer::sessionOf(server.request(
      "POST", "/auth/v1/token?grant_type=password",
      nlohmann::json{{"email", demo["email"]}, {"password", demo["password"]}}.dump()));
  const auto sheets = server.request("GET", "/rest/v1/review_sheets?select=name,content&order=id", "", session.accessToken).json();
  // Still three sheets after two loads, so the second one added no duplicates; the single ios
  // config below shows the same.
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_NE(sheets[0]["content"].get<std::string>().find("## "), std::string::npos);
  EXPECT_EQ(server.request("GET", "/rest/v1/remote_configs?os=eq.ios").json().size(), 1u);
}

}  // namespace
}  // namespace devbackend::testing
