/*
 * Drives the multipart client, the uploader and the upload thread over real HTTP, against a local
 * receiver that gives scripted answers and records what arrived. The client tests start a future
 * and let `awaitDone` run the event loop until it finishes, on a fake clock that moves only when
 * told to. The uploader test joins the pieces: a refused upload, a session renewal and a second
 * attempt. The thread test has no loop of its own and blocks on futures instead, because the work
 * happens on another thread.
 */
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "frameworks/vorlix_analytics/replay_upload_thread.hpp"
#include "frameworks/vorlix_analytics/replay_uploader.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/testing/future_results.hpp"

namespace vorlix::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::LocalHttpReceiver;
using tk::testing::awaitDone;

const std::string kSegmentsPath = ApiReplaySegmentSender::kPath;

// Bytes a text protocol would trip on.
std::string awkwardBytes() {
  // Holds line breaks, something that looks like a part boundary, and then all 256 byte values,
  // 271 bytes in total. The zero byte is pushed separately because a string built from a literal
  // would stop at it.
  std::string bytes = "\r\n--boundary\r\n";
  bytes.push_back('\0');
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// The order of the members matters: `loop` is built from `clock`, and `client` from `http` and the
// receiver's address, so these must be declared first. They are then also destroyed after the
// members that were built from them.
struct WireRig {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  LocalHttpReceiver receiver;
  platform::CurlHttpClient http;
  // The base URL ends in a slash here and the paths start with one, yet the receiver must see
  // "/upload" with a single slash.
  SdkMultipartClient client{http, receiver.baseUrl() + "/", "app-1"};
};

TEST(SdkMultipartClientTest, PartsCrossTheWireWithTheirNamesFileNamesTypesAndBytes) {
  WireRig rig;
  rig.receiver.script("/upload", {{201, "{\"ok\":true}"}});
  std::vector<VorlixMultipartPart> parts;
  parts.push_back({"meta", "{\"seq\":1}", std::nullopt, std::nullopt});
  parts.push_back({"segment", awkwardBytes(), std::string("segment.mp4"), std::string("video/mp4")});
  const auto answer = awaitDone(rig.loop, rig.client.postSdkMultipart("/upload", std::move(parts)));

  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 201);
  EXPECT_EQ(answer->body, "{\"ok\":true}");
  const auto requests = rig.receiver.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/upload");
  EXPECT_THAT(requests[0].header("content-type"), ::testing::StartsWith("multipart/form-data; boundary="));
  EXPECT_EQ(requests[0].header("authorization"), "") << "no token before the first renewal";
  ASSERT_EQ(requests[0].parts.size(), 2U);
  EXPECT_EQ(requests[0].parts[0].name, "meta");
  // A part without a file name or type must not gain one on the way; the receiver reports an
  // absent value as an empty string.
  EXPECT_EQ(requests[0].parts[0].fileName, "");
  EXPECT_EQ(requests[0].parts[0].contentType, "");
  EXPECT_EQ(requests[0].parts[0].bytes, "{\"seq\":1}");
  EXPECT_EQ(requests[0].parts[1].name, "segment");
  EXPECT_EQ(requests[0].parts[1].fileName, "segment.mp4");
  EXPECT_EQ(requests[0].parts[1].contentType, "video/mp4");
  EXPECT_EQ(requests[0].parts[1].bytes, awkwardBytes());
}

TEST(SdkMultipartClientTest, PartHeadsThatWouldBreakTheFramingAreRefusedUnsent) {
  WireRig rig;
  // The faults are an empty name, a line break in the name, a quote in the file name and a line
  // break in the type. A quote would close the quoted value early, and a line break would start a
  // header of the caller's making.
  const std::vector<VorlixMultipartPart> bad = {
      {"", "x", std::nullopt, std::nullopt},
      {"meta\r\nX-Evil: 1", "x", std::nullopt, std::nullopt},
      {"segment", "x", std::string("a\".mp4"), std::nullopt},
      {"segment", "x", std::string("s.mp4"), std::string("video/mp4\r\nX: 1")},
  };
  for (const auto& part : bad) {
    EXPECT_EQ(awaitDone(rig.loop, rig.client.postSdkMultipart("/upload", {part})), std::nullopt) << part.name;
  }
  // A refused part and a server that never answers both give `nullopt`, so the receiver's empty
  // list is what proves that nothing was sent.
  EXPECT_TRUE(rig.receiver.requests().empty());
}

TEST(SdkMultipartClientTest, RenewalTakesOnlyAWellFormedToken) {
  struct Case {
    const char* name;
    LocalHttpReceiver::Answer answer;
    bool renewed;
  };
  // The 401 case carries a perfectly good token, so the status has to be looked at as well as the
  // body. In the last case the doubled backslashes reach the wire as JSON escapes: the body
  // parses, and the line break appears only in the decoded token.
  const std::vector<Case> cases = {
      {"token", {200, R"({"token":"tok-1"})"}, true},
      {"refused", {401, R"({"token":"tok-1"})"}, false},
      {"server error", {500, ""}, false},
      {"no token", {200, R"({"other":1})"}, false},
      {"not JSON", {200, "token"}, false},
      {"token not text", {200, R"({"token":7})"}, false},
      {"header injection", {200, "{\"token\":\"a\\r\\nX-Evil: 1\"}"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so that a token accepted in one case cannot show up in the next.
    WireRig rig;
    rig.receiver.script(SdkMultipartClient::kAuthPath, {c.answer});
    EXPECT_EQ(awaitDone(rig.loop, rig.client.reauthorizeSdkSession()), c.renewed);
    const auto auth = rig.receiver.requestsTo(SdkMultipartClient::kAuthPath);
    ASSERT_EQ(auth.size(), 1U);
    EXPECT_EQ(auth[0].method, "POST");
    EXPECT_EQ(nlohmann::json::parse(auth[0].body), nlohmann::json({{"appId", "app-1"}}));

    // The tests see the stored token only through the header of a later request, so one is sent
    // just for that. Its answer does not matter.
    awaitDone(rig.loop, rig.client.postSdkMultipart("/x", {{"a", "b", std::nullopt, std::nullopt}}));
    EXPECT_EQ(rig.receiver.requestsTo("/x").at(0).header("authorization"), c.renewed ? "Bearer tok-1" : "");
  }
}

TEST(SdkMultipartClientTest, NoServerMeansNoAnswer) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  platform::CurlHttpClient http;
  int port = 0;
  {
    // Going out of scope frees the port again, so the requests below should find nobody listening.
    // That failure must come back as `nullopt` or false and not as an exception.
    LocalHttpReceiver gone;  // a port that was just free
    port = gone.port();
  }
  SdkMultipartClient client(http, "http://127.0.0.1:" + std::to_string(port), "app-1");
  EXPECT_EQ(awaitDone(loop, client.postSdkMultipart("/x", {{"a", "b", std::nullopt, std::nullopt}})), std::nullopt);
  EXPECT_FALSE(awaitDone(loop, client.reauthorizeSdkSession()));
}

TEST(SdkMultipartClientTest, TheUploaderRenewsItsSessionAndUploadsASegmentToTheReceiver) {
  WireRig rig;
  // Answers are used up in order: the first upload gets 401, the second 200.
  rig.receiver.script(kSegmentsPath, {{401, ""}, {200, "{}"}});
  rig.receiver.script(SdkMultipartClient::kAuthPath, {{200, R"({"token":"tok-9"})"}});
  std::string pattern = (fs::temp_directory_path() / "replay_wire_XXXXXX").string();
  // `mkdtemp` overwrites the X characters in place, so it needs the writable buffer of `pattern`
  // and not a literal.
  const fs::path root = ::mkdtemp(pattern.data());
  const auto video = root / "scratch.mp4";
  std::ofstream(video, std::ios::binary) << awkwardBytes();

  ReplayUploader::Dependencies deps;
  deps.sender = std::make_shared<ApiReplaySegmentSender>(rig.client);
  deps.canSend = [] { return true; };
  // A coroutine lambda reads its captures through the closure object, so the closure must stay
  // alive until the renewal has finished.
  deps.reauthorize = [&rig]() -> tk::Future<bool> {
    const bool renewed = co_await rig.client.reauthorizeSdkSession();
    // Moving the clock between the two attempts makes a fresh send time distinguishable from a
    // reused one: 00:00:00 for the first attempt, 00:00:02 for the second.
    rig.clock.setWallTime(rig.clock.now() + 2s);  // the renewal took a while
    co_return renewed;
  };
  deps.onDisabled = []() -> tk::Future<void> { co_return; };
  auto uploader = ReplayUploader::make(ReplayUploadQueue(root / "queue", rig.clock), std::move(deps));
  ReplaySegmentMeta meta;
  meta.sessionId = "session-1";
  meta.seq = 4;
  meta.startedAt = "2025-01-01T00:00:00.000Z";
  meta.endedAt = "2025-01-01T00:00:10.000Z";
  meta.width = 780;
  meta.height = 1688;
  // This one wait covers the refused upload, the renewal and the repeated upload.
  awaitDone(rig.loop, uploader->enqueue(meta, video));

  const auto requests = rig.receiver.requests();
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_EQ(requests[0].path, kSegmentsPath);
  EXPECT_EQ(requests[1].path, SdkMultipartClient::kAuthPath);
  EXPECT_EQ(requests[2].path, kSegmentsPath);
  EXPECT_EQ(requests[2].header("authorization"), "Bearer tok-9");
  std::vector<std::string> sentAts;
  // Both attempts must carry the complete segment; the second may not send a body already consumed
  // by the first.
  for (const auto& request : {requests[0], requests[2]}) {
    ASSERT_EQ(request.parts.size(), 2U);
    const auto& metaPart = request.parts[0];
    const auto& segmentPart = request.parts[1];
    EXPECT_EQ(metaPart.name, "meta");
    EXPECT_EQ(metaPart.fileName, "");
    const auto sent = ReplaySegmentMeta::decode(metaPart.bytes);
    ASSERT_TRUE(sent);
    sentAts.push_back(sent->sentAt);
    auto expected = meta;
    // The send time is filled in for each attempt, so it is copied over before the whole structs
    // are compared, and checked on its own afterwards.
    expected.sentAt = sent->sentAt;
    EXPECT_EQ(*sent, expected);
    EXPECT_EQ(segmentPart.name, "segment");
    EXPECT_EQ(segmentPart.fileName, "segment.mp4");
    EXPECT_EQ(segmentPart.contentType, "video/mp4");
    EXPECT_EQ(segmentPart.bytes, awkwardBytes());
  }
  EXPECT_EQ(sentAts[0], "2025-01-01T00:00:00.000Z");
  EXPECT_EQ(sentAts[1], "2025-01-01T00:00:02.000Z");
  EXPECT_TRUE(uploader->queue().listQueueEntries().empty());
  // The queue keeps its files under `root`, so the uploader goes before the directory does.
  uploader.reset();
  fs::remove_all(root);
}

TEST(ReplayUploadThreadTest, UploadsOnItsOwnThreadAndAsksItsCallbacksThere) {
  LocalHttpReceiver receiver;
  // Segment 1 uses up the 401 and the 200, which leaves the 403 for segment 2.
  receiver.script(kSegmentsPath, {{401, ""}, {200, "{}"}, {403, ""}});
  receiver.script(SdkMultipartClient::kAuthPath, {{200, R"({"token":"tok-3"})"}});
  std::string pattern = (fs::temp_directory_path() / "replay_thread_XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  const auto testThread = std::this_thread::get_id();
  // The callbacks write these counters on the upload thread while the test thread reads them,
  // hence the atomics.
  std::atomic<int> consentReads{0};
  std::atomic<int> consentReadsElsewhere{0};
  std::atomic<int> disabled{0};
  const auto segment = [&](std::int64_t seq) {
    const auto video = root / ("scratch-" + std::to_string(seq) + ".mp4");
    std::ofstream(video, std::ios::binary) << "video " << seq;
    ReplaySegmentMeta meta;
    meta.sessionId = "s";
    meta.seq = seq;
    return std::make_pair(meta, video);
  };
  {
    // The callbacks refer to locals of the test, so the object lives in an inner scope and is gone
    // before the counters are compared and the directory is removed.
    ReplayUploadThread uploads({root / "queue", receiver.baseUrl(), "app-3",
                                [&] {
                                  ++consentReads;
                                  if (std::this_thread::get_id() != testThread) ++consentReadsElsewhere;
                                  return true;
                                },
                                [&] { ++disabled; }});
    auto [meta1, video1] = segment(1);
    // Blocking is fine here because the upload does not depend on this thread. When `get` returns,
    // the 401 and its retry have both happened.
    uploads.enqueue(meta1, video1).get();
    EXPECT_EQ(receiver.requestsTo(kSegmentsPath).size(), 2U);
    EXPECT_EQ(receiver.requestsTo(kSegmentsPath).back().header("authorization"), "Bearer tok-3");
    EXPECT_EQ(disabled.load(), 0);

    auto [meta2, video2] = segment(2);
    uploads.enqueue(meta2, video2).get();
    EXPECT_EQ(disabled.load(), 1) << "403 switches replay off";
    EXPECT_FALSE(fs::exists(root / "queue"));
  }
  EXPECT_GT(consentReads.load(), 0);
  // Equal counts mean that no consent read ran on the test thread; the check above keeps this from
  // passing with zero reads.
  EXPECT_EQ(consentReadsElsewhere.load(), consentReads.load());
  fs::remove_all(root);
}

}  // namespace
}  // namespace vorlix::native
