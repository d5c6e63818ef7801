/*
 * Checks how the channel picker turns a host's answer into a document, a cancel or a failure, and
 * how the recording picker plays scripted results. In the channel tests the scripted host and the
 * picker sit at the two ends of one bridge. A test sets the host's reply with answer(), then calls
 * pick(), which sends the request and runs the loop so that the reply is in before anything is
 * asserted. The requests the host saw pile up in calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/channel_document_picker.hpp"
#include "platform/plugins/recording_document_picker.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::plugins {
namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;

// Whether the pick failed with an E (reading the failure marks it handled).

struct ChannelDocumentPickerTest : ::testing::Test {
  // Members are built in this order: clock before the loop that takes it, bridge before the host
  // and the picker made from its ends.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel host{ChannelDocumentPicker::kChannelName, bridge.host()};
  ChannelDocumentPicker picker{bridge.app()};
  std::vector<tk::MethodCall> calls;

  // Replaces the host's handler, so a test may call it once per case; calls is not cleared in
  // between.
  void answer(EncodableValue value) {
    host.setMethodCallHandler([this, value](tk::MethodCall call) {
      calls.push_back(call);
      return tk::Future<EncodableValue>::value(value);
    });
  }
  tk::Future<std::optional<PickedDocument>> pick() {
    auto future = picker.pickSingle({"pdf"});
    // The request and its reply travel through the loop, so the future can only be judged after
    // running it. One still open on an idle loop is reported here, not at a later get().
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future;
  }
};

// A file of `bytes` bytes, removed with the test.
struct TempFile {
  std::filesystem::path path;
  explicit TempFile(std::size_t bytes) {
    // The seed can be the same for two files of one run; the object's address keeps the names of
    // two living TempFiles apart.
    path = std::filesystem::temp_directory_path() /
           ("quorvel-picked-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pdf");
    // The stream is a temporary, closed at the end of this statement, so the full size is on disk
    // when the picker measures the file.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  }
  ~TempFile() { std::filesystem::remove(path); }
};

TEST_F(ChannelDocumentPickerTest, AsksForOneDocumentOfTheExtensionsAndReadsTheAnswer) {
  answer(EncodableMap{{"name", "cours.pdf"}, {"size", 10485760}, {"path", "/tmp/cours.pdf"}});
  auto future = pick();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].method, "pickSingle");
  // A single extension still travels as a list under "extensions".
  EXPECT_EQ(calls[0].arguments, (EncodableMap{{"extensions", EncodableList{"pdf"}}}));
  EXPECT_EQ(future.get(), (PickedDocument{.name = "cours.pdf", .size = 10485760, .path = "/tmp/cours.pdf"}));
}

TEST_F(ChannelDocumentPickerTest, AnswersWithoutSomeFieldsAreCompletedOrTakenAsTheyAre) {
  // 3000 matches no size given in the cases below, so it can only have come from the file.
  TempFile file(3000);
  struct Case {
    std::string name;
    EncodableValue answer;
    std::optional<PickedDocument> expected;
  };
  // A missing or null size is measured from the file, a missing name is the last part of the path
  // (/docs/notes.pdf gives notes.pdf), and an empty path counts as none. With neither size nor
  // path there is nothing to measure and the size is 0. 5'000'000'000 lies above 4'294'967'295,
  // the largest unsigned 32-bit value, so a narrowed size would show.
  const std::vector<Case> cases{
      {"cancelled", EncodableValue(), std::nullopt},
      {"size from the file", EncodableMap{{"name", "a.pdf"}, {"path", file.path.string()}},
       PickedDocument{"a.pdf", 3000, file.path.string()}},
      {"null size from the file", EncodableMap{{"name", "a.pdf"}, {"size", nullptr}, {"path", file.path.string()}},
       PickedDocument{"a.pdf", 3000, file.path.string()}},
      {"name from the path", EncodableMap{{"size", 12}, {"path", "/docs/notes.pdf"}},
       PickedDocument{"notes.pdf", 12, "/docs/notes.pdf"}},
      {"no path", EncodableMap{{"name", "cloud.pdf"}, {"size", 12}}, PickedDocument{"cloud.pdf", 12, std::nullopt}},
      {"empty path", EncodableMap{{"name", "cloud.pdf"}, {"size", 12}, {"path", ""}},
       PickedDocument{"cloud.pdf", 12, std::nullopt}},
      {"neither size nor path", EncodableMap{{"name", "cloud.pdf"}}, PickedDocument{"cloud.pdf", 0, std::nullopt}},
      {"beyond 32 bits", EncodableMap{{"name", "big.pdf"}, {"size", EncodableValue::int64(5'000'000'000)}, {"path", "/b.pdf"}},
       PickedDocument{"big.pdf", 5'000'000'000, "/b.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.answer);
    auto future = pick();
    // Stops at a failed pick under its case name, before get() could throw.
    ASSERT_FALSE(future.hasError());
    EXPECT_EQ(future.get(), c.expected);
  }
}

TEST_F(ChannelDocumentPickerTest, MalformedAnswersAndAnUnreadableFileFail) {
  // The first five are wrong in form, and a wrong type is not converted: the text "12" is no size.
  // The last is well formed but leaves out the size, which sends the picker to a file that does
  // not exist.
  const std::vector<std::pair<std::string, EncodableValue>> cases{
      {"not a map", EncodableValue("cours.pdf")},
      {"negative size", EncodableMap{{"name", "a.pdf"}, {"size", -1}, {"path", "/a.pdf"}}},
      {"size as text", EncodableMap{{"name", "a.pdf"}, {"size", "12"}, {"path", "/a.pdf"}}},
      {"path as number", EncodableMap{{"name", "a.pdf"}, {"size", 1}, {"path", 3}}},
      {"no name, no path", EncodableMap{{"size", 12}}},
      {"size of a missing file", EncodableMap{{"name", "gone.pdf"}, {"path", "/nowhere/quorvel/gone.pdf"}}},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    answer(value);
    EXPECT_TRUE(tk::testing::failedWith<std::exception>(pick()));
  }
}

TEST_F(ChannelDocumentPickerTest, TheHostsErrorsReachTheCaller) {
  // The handler throws instead of returning a failed future; the error must still cross the bridge
  // and keep its type.
  host.setMethodCallHandler([](tk::MethodCall) -> tk::Future<EncodableValue> {
    throw tk::PlatformException("already_active", std::string("a chooser is open"));
  });
  EXPECT_TRUE(tk::testing::failedWith<tk::PlatformException>(pick()));

  // With no handler left, the call has to fail rather than stay open.
  host.setMethodCallHandler(nullptr);
  EXPECT_TRUE(tk::testing::failedWith<tk::MissingPluginException>(pick()));
}

TEST(RecordingDocumentPickerTest, ScriptsAFileACancelOrAFailure) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  RecordingDocumentPicker picker;
  // Nothing is scripted yet, so this is the picker's default document. The loop is never run in
  // this test: the returned futures must already be complete.
  EXPECT_EQ(picker.pickSingle({"pdf"}).get()->name, "cours.pdf");

  picker.answer({.name = "big.pdf", .size = 10485761, .path = "/big.pdf"});
  EXPECT_EQ(picker.pickSingle({"pdf"}).get()->size, 10485761U);

  picker.cancel();
  // A cancel is an empty optional, not an error.
  EXPECT_EQ(picker.pickSingle({"pdf"}).get(), std::nullopt);

  picker.fail("chooser crashed");
  EXPECT_TRUE(tk::testing::failedWith<std::runtime_error>(picker.pickSingle({"pdf"})));

  // Scripting a document again after a failure shows that the failure does not stick.
  picker.answer({.name = "back.pdf", .size = 1, .path = "/back.pdf"});
  EXPECT_EQ(picker.pickSingle({"pdf", "txt"}).get()->name, "back.pdf");
  // The five are the default pick, big.pdf, the cancel, the failure and back.pdf: a pick is
  // recorded whatever its outcome.
  EXPECT_EQ(picker.calls.size(), 5U);
  EXPECT_EQ(picker.calls.back(), (std::vector<std::string>{"pdf", "txt"}));
}

}  // namespace
}  // namespace platform::plugins
