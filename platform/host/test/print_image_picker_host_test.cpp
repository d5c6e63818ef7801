// The host ends of the print dialog and the picture chooser, reached by the
// app's own clients over an in-process bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/image_picker_host.hpp"
#include "platform/host/print_host.hpp"
#include "platform/plugins/channel_image_picker.hpp"
#include "platform/plugins/channel_print_service.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host::print_image_picker_host_test {
namespace {

// The text's characters become bytes one for one, with no terminating zero, so an empty string
// gives an empty vector.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Members are built in the order written, so the bridge exists before the host and client that use
// it, and the state the printer callback touches exists before the host that holds the callback.
struct PrintHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::vector<PrintHost::Job> printed;
  std::optional<tk::Completer<bool>> dialog;
  bool failPrinter = false;
  // Each job is recorded before its outcome is decided, so even a failing print shows up in
  // printed. Otherwise a new completer replaces the last one, and the returned future stays open
  // until the test answers through dialog.
  PrintHost host{bridge.host(), [this](PrintHost::Job job) {
                   printed.push_back(job);
                   if (failPrinter) return tk::Future<bool>::error(std::runtime_error("no printer"));
                   dialog.emplace();
                   return dialog->future();
                 }};
  plugins::ChannelPrintService service{bridge.app()};

  // An answer closes the dialog once it is open; nullopt means that no dialog is expected and the
  // call has to finish by itself. Give an answer only for a job that reaches the printer callback,
  // because dialog is empty until then.
  tl::expected<bool, std::string> print(std::vector<std::uint8_t> bytes, std::optional<bool> answer) {
    auto future = service.printPdf(std::move(bytes), "Fiche");
    loop.runUntilIdle();
    if (answer) {
      EXPECT_FALSE(future.isDone());  // the dialog is still open
      dialog->complete(*answer);
      loop.runUntilIdle();
    }
    EXPECT_TRUE(future.isDone());
    return future.get();
  }
};

TEST_F(PrintHostTest, AnswersWhatThePersonChoseInTheDialog) {
  // Comparing the whole result with a bool also fails when it holds an error text, so no separate
  // has_value check is needed.
  EXPECT_EQ(print(bytesOf("%PDF-1.7 ..."), true), true);
  EXPECT_EQ(print(bytesOf("%PDF-1.4"), false), false);
  ASSERT_EQ(printed.size(), 2U);
  EXPECT_EQ(printed[0].bytes, bytesOf("%PDF-1.7 ..."));
  EXPECT_EQ(printed[0].jobName, "Fiche");
}

TEST_F(PrintHostTest, RefusesWhatIsNotAPdfAndReportsAFailingPrinterAsAnErrorText) {
  // The cases are no bytes at all, fewer bytes than the marker has, and a marker that is present
  // but not at the start.
  for (const auto* bytes : {"", "%PD", "<html>%PDF-"}) {
    SCOPED_TRACE(bytes);
    const auto result = print(bytesOf(bytes), std::nullopt);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("not a PDF"), std::string::npos);
  }
  // The refusals came before the printer callback, which would have recorded a job.
  EXPECT_TRUE(printed.empty());
  failPrinter = true;
  const auto result = print(bytesOf("%PDF-1.7"), std::nullopt);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("no printer"), std::string::npos);
}

TEST_F(PrintHostTest, WithoutAHostTheClientGivesAnErrorTextInsteadOfThrowing) {
  // Nothing is registered on the host side of this second bridge, so the call has no one to answer
  // it.
  tk::MessengerBridge lonely;
  plugins::ChannelPrintService alone{lonely.app()};
  auto future = alone.printPdf(bytesOf("%PDF-1.7"), "x");
  loop.runUntilIdle();
  ASSERT_TRUE(future.isDone());
  EXPECT_FALSE(future.get().has_value());
}

struct ImagePickerHostTest : ::testing::Test {
  // The random part of the name keeps runs at the same time out of each other's files.
  std::filesystem::path directory = std::filesystem::temp_directory_path() / ("quorvel-images-" + tk::uuidV4());
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  // The chooser callback answers with this at once; nullopt stands for a person who closed it
  // without choosing.
  std::optional<ImagePickerHost::File> next;
  std::vector<std::vector<std::string>> asked;
  ImagePickerHost host{bridge.host(), directory, [this](std::vector<std::string> extensions) {
                         asked.push_back(extensions);
                         return tk::Future<std::optional<ImagePickerHost::File>>::value(next);
                       }};
  plugins::ChannelImagePicker picker{bridge.app()};

  ~ImagePickerHostTest() override { std::filesystem::remove_all(directory); }

  // The first alternative is the client's answer, a path or none; the second is the code of a
  // PlatformException. Tests read one with std::get, which throws if the call ended the other way.
  std::variant<std::optional<std::string>, std::string> pick() {
    auto future = picker.pickImage(plugins::ImageSource::gallery);
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    try {
      return future.get();
    } catch (const tk::PlatformException& error) {
      return error.code();
    }
  }
};

TEST_F(ImagePickerHostTest, KeepsAPictureUnderItsPlainNameAndRefusesOtherKinds) {
  // The name tries to climb two directories and has an upper case extension. Only "Photo.JPG" may
  // remain of it, and the extension still has to count as a picture.
  next = ImagePickerHost::File{"../../Photo.JPG", bytesOf("jpeg bytes")};
  const auto picked = std::get<std::optional<std::string>>(pick());
  ASSERT_TRUE(picked);
  const std::filesystem::path path(*picked);
  EXPECT_EQ(path.filename(), "Photo.JPG");
  // One more directory lies between the picture directory and the file, hence the two parent_path
  // steps.
  EXPECT_EQ(path.parent_path().parent_path(), directory / ImagePickerHost::kDirectoryName);
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), "jpeg bytes");
  EXPECT_EQ(asked.at(0), ImagePickerHost::imageExtensions());

  next = ImagePickerHost::File{"notes.pdf", bytesOf("%PDF")};
  EXPECT_EQ(std::get<std::string>(pick()), "WRONG_TYPE");
  // Without a file the result is an empty optional in the first alternative, not an error code.
  next.reset();
  EXPECT_EQ(std::get<std::optional<std::string>>(pick()), std::nullopt);
}

}  // namespace
}  // namespace platform::host::print_image_picker_host_test
