// The host end of the document chooser, reached by the app's own client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/document_picker_host.hpp"
#include "platform/plugins/channel_document_picker.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host::document_picker_host_test {
namespace {

using File = DocumentPickerHost::File;

// The real client and the real host face each other over the bridge, and only the chooser is
// faked. A test sets next or failChooser, calls pick(), then looks at the answer and at the files
// on disk.
struct DocumentPickerHostTest : ::testing::Test {
  // A fresh name for each test keeps parallel runs apart. Nothing creates the directory here,
  // which lets a test check that a refused file left no trace.
  std::filesystem::path directory = std::filesystem::temp_directory_path() / ("quorvel-picker-" + tk::uuidV4());
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  // What the chooser gives next, and the extensions it was asked for.
  std::optional<File> next;
  bool failChooser = false;
  std::vector<std::vector<std::string>> asked;
  // The chooser answers with a future that is already done and reads next at the time of the call,
  // so one host serves several picks with different files.
  DocumentPickerHost host{bridge.host(), directory, [this](std::vector<std::string> extensions) {
                            asked.push_back(extensions);
                            if (failChooser) {
                              return tk::Future<std::optional<File>>::error(std::runtime_error("no chooser"));
                            }
                            return tk::Future<std::optional<File>>::value(next);
                          }};
  plugins::ChannelDocumentPicker picker{bridge.app()};

  ~DocumentPickerHostTest() override { std::filesystem::remove_all(directory); }

  static std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }
  static std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // The document, or the error code the call failed with.
  std::variant<std::optional<plugins::PickedDocument>, std::string> pick(std::vector<std::string> extensions) {
    // Other exceptions than PlatformException are not caught and fail the test.
    auto future = picker.pickSingle(std::move(extensions));
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    try {
      return future.get();
    } catch (const tk::PlatformException& error) {
      return error.code();
    }
  }
};

TEST_F(DocumentPickerHostTest, TheChosenFileIsKeptInTheDataDirectoryUnderItsOwnName) {
  const struct {
    const char* given;
    std::vector<std::string> extensions;
    const char* kept;
  } cases[] = {
      {"notes.pdf", {"pdf"}, "notes.pdf"},
      {"Scan.PDF", {"pdf", "docx"}, "Scan.PDF"},
      {"../../etc/passwd.pdf", {"pdf"}, "passwd.pdf"},
      {"C:\\Users\\me\\cours.docx", {".docx"}, "cours.docx"},
      {"anything", {}, "anything"},
      {"..", {}, "document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    next = File{c.given, bytesOf("%PDF-1.7 body")};
    auto picked = pick(c.extensions);
    ASSERT_TRUE(std::holds_alternative<std::optional<plugins::PickedDocument>>(picked));
    const auto& document = std::get<std::optional<plugins::PickedDocument>>(picked);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->name, c.kept);
    // "%PDF-1.7 body" is 8 + 1 + 4 = 13 bytes.
    EXPECT_EQ(document->size, 13u);
    ASSERT_TRUE(document->path.has_value());
    const std::filesystem::path path(*document->path);
    EXPECT_EQ(path.filename(), c.kept);
    // The file lies two levels down, in a directory of its own inside the pickers' one, so its
    // name needs no change to be unique.
    EXPECT_EQ(path.parent_path().parent_path(), directory / DocumentPickerHost::kDirectoryName);
    EXPECT_EQ(contentsOf(*document->path), "%PDF-1.7 body");
  }
  // Index 3 is the case that asked for ".docx": the chooser gets the extension without its dot.
  EXPECT_EQ(asked.at(3), std::vector<std::string>{"docx"});
}

TEST_F(DocumentPickerHostTest, CancelledAnswersNothingAndFailuresAnswerTheirCodes) {
  next.reset();
  EXPECT_EQ(std::get<std::optional<plugins::PickedDocument>>(pick({"pdf"})), std::nullopt);

  next = File{"photo.png", bytesOf("png")};
  EXPECT_EQ(std::get<std::string>(pick({"pdf"})), "WRONG_TYPE");
  // The type is checked before anything is written, so not even the directory exists, and the
  // cancelled pick made none either.
  EXPECT_FALSE(std::filesystem::exists(directory / DocumentPickerHost::kDirectoryName));

  // The chooser's own exception reaches the app as a code; next still holds the photo but is not
  // looked at.
  failChooser = true;
  EXPECT_EQ(std::get<std::string>(pick({"pdf"})), "PICKER_FAILED");
}

}  // namespace
}  // namespace platform::host::document_picker_host_test
