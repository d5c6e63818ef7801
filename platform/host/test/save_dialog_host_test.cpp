// The host end of the save dialog, reached by the app's client over an
// in-process bridge, and the recording fake the app's tests use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/host/save_dialog_host.hpp"
#include "platform/plugins/channel_save_dialog.hpp"
#include "platform/plugins/recording_save_dialog.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace platform::host::save_dialog_host_test {
namespace {

// Characters are copied one for one, without a terminating zero.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The downloader callback keeps a pointer to the fixture and writes to its members, so those are
// declared before the host that holds it.
struct SaveDialogHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::vector<SaveDialogHost::Download> downloads;
  // The inner optional is the chosen location, empty when cancelled. The outer one is engaged only
  // once a download has reached the callback.
  std::optional<tk::Completer<std::optional<std::string>>> dialog;
  bool failDownloader = false;
  // The download is recorded first, so a failing one is seen too. Each open dialog gets its own
  // completer, which the test finishes later.
  SaveDialogHost host{bridge.host(), [this](SaveDialogHost::Download download) {
                        downloads.push_back(download);
                        if (failDownloader) {
                          return tk::Future<std::optional<std::string>>::error(std::runtime_error("disk full"));
                        }
                        dialog.emplace();
                        return dialog->future();
                      }};
  plugins::ChannelSaveDialog client{bridge.app()};

  // There are three cases for answer: nullopt means no dialog may open, an engaged value holding
  // none means the person cancelled, and a location means they saved there.
  tl::expected<std::optional<std::string>, std::string> save(std::string name,
                                                              std::optional<std::optional<std::string>> answer) {
    auto future = client.saveFile({std::move(name), "custom", {"pdf"}, bytesOf("%PDF-1.7")});
    loop.runUntilIdle();
    if (answer) {
      EXPECT_FALSE(future.isDone());  // the person is still choosing
      dialog->complete(*answer);
      loop.runUntilIdle();
    }
    EXPECT_TRUE(future.isDone());
    return future.get();
  }
};

TEST_F(SaveDialogHostTest, AnswersTheLocationOrNoneWhenCancelled) {
  EXPECT_EQ(save("Fiche.pdf", std::optional<std::string>("Downloads/Fiche.pdf")).value(), "Downloads/Fiche.pdf");
  // An empty optional string passed here fills the outer optional, so it closes the dialog as
  // cancelled. The upper case extension is accepted as pdf.
  EXPECT_EQ(save("X.PDF", std::optional<std::string>()).value(), std::nullopt);
  ASSERT_EQ(downloads.size(), 2U);
  EXPECT_EQ(downloads[0].fileName, "Fiche.pdf");
  EXPECT_EQ(downloads[0].bytes, bytesOf("%PDF-1.7"));
}

TEST_F(SaveDialogHostTest, ReducesNamesAndRefusesOtherExtensions) {
  // Directory parts and the control character are dropped, so "../../etc/evil\x01.pdf" is offered
  // as "evil.pdf".
  ASSERT_TRUE(save("../../etc/evil\x01.pdf", std::optional<std::string>("x")));
  EXPECT_EQ(downloads.back().fileName, "evil.pdf");
  // A different extension, a name that is only "pdf" without a dot, and an empty name are each
  // refused with an error.
  for (const auto* name : {"notes.txt", "pdf", ""}) {
    SCOPED_TRACE(name);
    const auto result = save(name, std::nullopt);
    ASSERT_FALSE(result.has_value());
  }
  // Only the first save was recorded, so the refused names never reached the downloader.
  EXPECT_EQ(downloads.size(), 1U);
  failDownloader = true;
  // The callback's error future comes back to the client as an error text that still contains the
  // reason.
  const auto failed = save("a.pdf", std::nullopt);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("disk full"), std::string::npos);
}

TEST(RecordingSaveDialogTest, WritesTheFileOrCancels) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  // The name is the same in each run, so files left by an earlier one are removed before the test
  // starts.
  const auto directory = std::filesystem::temp_directory_path() / "recording_save_dialog_test";
  std::filesystem::remove_all(directory);
  plugins::RecordingSaveDialog dialog(directory);
  // The fake answers at once, without the loop. It drops "sub/" and writes straight into its
  // directory.
  auto saved = dialog.saveFile({"sub/Fiche.pdf", "custom", {"pdf"}, bytesOf("%PDF-1.4 x")});
  ASSERT_TRUE(saved.isDone());
  const auto location = saved.get().value();
  ASSERT_TRUE(location);
  EXPECT_EQ(*location, (directory / "Fiche.pdf").string());
  std::ifstream in(*location, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF-1.4 x");
  // A cancelled save gives no location but is still added to requests, hence the 2 below.
  dialog.cancel = true;
  EXPECT_EQ(dialog.saveFile({"b.pdf", "custom", {"pdf"}, {}}).get().value(), std::nullopt);
  EXPECT_EQ(dialog.requests.size(), 2U);
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace platform::host::save_dialog_host_test
