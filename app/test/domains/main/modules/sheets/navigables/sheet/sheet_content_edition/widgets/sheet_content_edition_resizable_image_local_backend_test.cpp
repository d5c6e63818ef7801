// An editor image block over a picture stored on the local backend: its
// signed address comes from the screen's address cache, the picture is
// downloaded from the backend's storage, and the cut is stored back. Taps on
// the block while its crop runs do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_viewport.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_crop_test_pictures.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "app/test/support/local_backend_client.hpp"
#include "app/test/support/local_sheets_manager.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/editor/document.hpp"
#include "toolkit/editor/document_composer.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/image/asset_image_loader.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::resizable_image_local_backend_test {
namespace {

namespace ed = tk::editor;
namespace find = tk::find;

// The app's HTTP client for pictures, whose answers the test may hold back
// (the request itself goes to the backend once released).
class GatedHttpClient final : public platform::HttpClient {
 public:
  // The inner client does the real work; this one records the addresses and decides whether an
  // answer is refused, held or passed on.
  explicit GatedHttpClient(std::shared_ptr<platform::HttpClient> inner) : _inner(std::move(inner)) {}

  // The address is recorded first, so refused and held requests are listed too. A refusal is
  // checked before the holding, so it is answered at once even while other answers are held.
  tk::Future<platform::HttpResponse> send(platform::HttpRequest request) override {
    urls.push_back(request.url);
    if (refuseWith) return tk::Future<platform::HttpResponse>::value({.status = *refuseWith});
    if (!holding) return _inner->send(std::move(request));
    // The request waits here with the completer of the future that the caller receives. Nothing
    // reaches the backend until release().
    _held.push_back({std::move(request), {}});
    return _held.back().answer.future();
  }
  // Recorded like the others, but neither held nor refused.
  tk::Future<platform::HttpStreamedResponse> sendStreamed(platform::HttpRequest request) override {
    urls.push_back(request.url);
    return _inner->sendStreamed(std::move(request));
  }

  std::size_t held() const { return _held.size(); }
  // Sends the held requests on and stops holding, so later ones go straight through.
  void release() {
    holding = false;
    // The list is emptied before anything is sent, so held() is already 0 and a request cannot be
    // forwarded twice. The clear() is needed because a moved-from vector is not guaranteed to be
    // empty.
    auto held = std::move(_held);
    _held.clear();
    for (auto& h : held) tk::spawn(forward(_inner, std::move(h.request), std::move(h.answer)));
  }

  bool holding = false;
  std::optional<int> refuseWith;  // every answer this status, with no body
  // The addresses asked for, in order, repeats included.
  std::vector<std::string> urls;

 private:
  struct Held {
    platform::HttpRequest request;
    tk::Completer<platform::HttpResponse> answer;
  };
  // Static and given its arguments by value, so the coroutine owns the request, the completer and
  // a share of the inner client, and does not depend on the gate while it waits.
  static tk::Future<void> forward(std::shared_ptr<platform::HttpClient> inner, platform::HttpRequest request,
                                  tk::Completer<platform::HttpResponse> answer) {
    try {
      answer.complete(co_await inner->send(std::move(request)));
    } catch (...) {
      // A failure is handed to the waiting caller; otherwise its future would never complete.
      answer.completeError(std::current_exception());
    }
  }

  std::shared_ptr<platform::HttpClient> _inner;
  std::vector<Held> _held;
};

// The picture at an address, as a device downloads it for display.
tk::Future<std::vector<std::uint8_t>> fetchPicture(std::shared_ptr<platform::HttpClient> http, std::string url) {
  const auto response = co_await http->send({.method = "GET", .url = std::move(url)});
  // Anything but 200 is an error, so the body of a refusal is never decoded as a picture.
  if (response.status != 200) throw std::runtime_error("no picture at this address");
  co_return std::vector<std::uint8_t>(response.body.begin(), response.body.end());
}

// The block on a phone page; the managers over a client of the local backend,
// whose answers land on the tester's loop.
class ResizableImageLocalBackendTest : public ::testing::Test {
 protected:
  // Declared first, so it is destroyed last, after the clients that talk to it.
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  tk::testing::WidgetTester tester;
  // The member initialisers below use this path and the HTTP client, so both must stay declared
  // before the image loader. The random part of the name keeps runs apart.
  const std::filesystem::path temporary =
      std::filesystem::temp_directory_path() / ("quorvel-resizable-image-" + tk::uuidV4());
  // Optional because the variable may only be set once the folder exists, and must be put back
  // before the folder is deleted.
  std::optional<tk::testing::ScopedEnvironment> tmpdir;
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // Goes straight to the backend. The managers, the image loader and storedSize() use it, so what
  // they fetch does not appear in the gate's list.
  std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::CurlHttpClient>();
  // The client given to the widget tree. Its list therefore holds the downloads made by the
  // block's own actions, not those that display the picture.
  std::shared_ptr<GatedHttpClient> pictures = std::make_shared<GatedHttpClient>(http);
  // The screen's images, fetched from their signed addresses.
  tk::AssetImageLoader imageLoader{temporary,
                                   [http = http](std::string url) { return fetchPicture(http, std::move(url)); }};
  tk::ImageCache images{imageLoader};
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<SheetContentSheetImageUrlResolver> resolver;
  std::shared_ptr<ed::Editor> editor;
  tk::BuildContext* home = nullptr;
  std::string stored;  // the block's storage path

  ResizableImageLocalBackendTest() {
    // The tester's clock starts at the server's time, so that times set by the backend, such as
    // the end of a signed address, are judged by the same clock.
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    std::filesystem::create_directories(temporary);
    // The crop's temporary JPEG is written here.
    tmpdir.emplace("TMPDIR", temporary.c_str());
    // Each step needs the one before: the client, the manager over it, then the resolver that
    // signs addresses through the manager.
    client = testing::localBackendClient(server, prefs, http);
    sheets = testing::localSheetsManager(client, prefs);
    resolver = std::make_shared<SheetContentSheetImageUrlResolver>(sheets);
    // The pipeline is given a plain pointer to a member, which is why the destructor takes it
    // back.
    tester.binding().pipeline().setImageCache(&images);
  }
  ~ResizableImageLocalBackendTest() override {
    // The tree goes first, while the editor, the resolver and the image cache that it uses still
    // exist.
    tester.pumpWidget(tk::SizedBox({}));
    // The condition never holds, so it cannot stop the loop early, and work still under way gets
    // its chance to finish.
    tester.loop().runUntil([] { return false; });
    tester.binding().pipeline().setImageCache(nullptr);
    tmpdir.reset();
    // Comes after TMPDIR is restored, so the variable never names a deleted folder.
    std::filesystem::remove_all(temporary);
  }

  // Runs the tester's loop until the future is done, since the answers land on that loop and
  // blocking on it would stop them.
  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }
  // Lets the backend and the workers answer, and the frames run, until `done`.
  bool settleUntil(const std::function<bool()>& done) {
    // At most 200 rounds of 50 ms, or 10 seconds of the tester's clock, so a condition that never
    // holds ends in a failed check and not in a hang.
    for (int i = 0; i < 200 && !done(); ++i) {
      tester.loop().runUntil(done);
      // No frame is drawn once the condition holds, so the test sees the tree in the very state
      // that met it.
      if (!done()) tester.pump(std::chrono::milliseconds(50));
    }
    return done();
  }
  // Runs 8 × 50 = 400 ms of frames whether or not something is still moving, so it also returns
  // while a progress indicator is on screen.
  void frames() {
    for (int i = 0; i < 8; ++i) tester.pump(std::chrono::milliseconds(50));
  }

  // A signed-in student whose 900 × 600 picture is stored, shown as a 300 × 200 block.
  void showStoredPicture() {
    // Signing in comes before the upload, which is then made in the student's name.
    await(client->auth().signInAnonymously());
    // The name does not begin with "sheet_content_crop_", so the tests that look for leftover cuts
    // pass over this file.
    const auto file = temporary / "photo.jpg";
    const auto jpeg = testing::makeTestJpeg(900, 600);
    // The temporary stream closes at the end of the statement, so the upload reads a complete
    // file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                static_cast<std::streamsize>(jpeg.size()));
    const auto path = await(sheets->uploadSheetContentImage(file));
    ASSERT_TRUE(path);
    // Brought to its normal form once, so that it can be compared directly with the node's address
    // and given to the resolver.
    stored = SheetContentSheetImageStorage::normalizeStoragePath(*path);
    editor = ed::Editor::create(std::make_shared<ed::Document>(std::vector<ed::NodePtr>{
                                    ed::ParagraphNode::make("before", ed::AttributedText("Avant")),
                                    ed::ImageNode::make("img", stored, "alt", {300, 200})}),
                                std::make_shared<ed::DocumentComposer>());
    // Set before the first frame, so the block is laid out for a phone from the start.
    tester.setSurfaceSize({390, 844});
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<ReviewSheetsManager>::value(sheets), tk::Provide<platform::HttpClient>::value(
                                                              std::shared_ptr<platform::HttpClient>(pictures))},
        testing::themedTestApp(tk::ThemeMode::light, tk::Navigator({.home = [this](tk::BuildContext& c) {
                                 // Kept for tr(), which needs a context under the app's
                                 // localizations.
                                 home = &c;
                                 return tk::WidgetPtr(SheetContentEditionResizableImage(
                                     {.editor = editor,
                                      .editorFocusNode = std::make_shared<tk::FocusNode>("editor"),
                                      .nodeId = "img",
                                      .resolver = resolver,
                                      .imageReference = stored,
                                      .expectedSize = {300, 200}}));
                               }}))));
    // Signed, downloaded and decoded: the block takes the picture's size.
    ASSERT_TRUE(settleUntil([&] {
      // The widget alone is not enough: a height above 0 shows that the picture itself has
      // arrived.
      return tester.any(find::byType<tk::RawImage>()) && tester.sizeOf(find::byType<tk::RawImage>()).height > 0;
    }));
    frames();
  }

  // Usable only after showStoredPicture(), which sets the context.
  std::string tr(const char* key) { return tk::tr(*home, key); }
  // The crop action's label stands for the whole actions sheet.
  bool actionsShown() { return tester.any(find::byText(tr("sheet_content_edition_image_action_crop"))); }
  // Taps the block, lets the actions sheet open, then taps the action with this label key. It ends
  // after a single frame, so the caller can still watch the action's first steps.
  void chooseAction(const char* key) {
    ASSERT_TRUE(tester.tap(find::byType<SheetContentEditionResizableImage>()));
    frames();
    ASSERT_TRUE(tester.tap(find::byText(tr(key))));
    tester.pump();
  }
  // Looks for a button with this text and not for the text alone, so the same words elsewhere on
  // the page are not tapped. The result tells whether the tap landed.
  bool tapButton(const std::string& text) {
    return tester.tap(find::byWidgetPredicate(
        [text](const tk::Widget& w) {
          const auto* b = dynamic_cast<const ClassicButton*>(&w);
          return b != nullptr && b->options().text == text;
        },
        text));
  }
  // Looked up anew on each call, so the caller sees the block as the latest edit left it. The
  // result is null if the node is gone or is no longer an image.
  std::shared_ptr<const ed::ImageNode> node() {
    return std::dynamic_pointer_cast<const ed::ImageNode>(editor->document().nodeById("img"));
  }
  // The stored picture's size, read back through a fresh signed address.
  std::pair<int, int> storedSize(const std::string& path) {
    // Signed again by the backend and not taken from the resolver, so the check does not rest on
    // the cache under test.
    const auto urls = await(sheets->getSignedUrls({path}));
    EXPECT_EQ(urls.size(), 1u);
    // Fatal assertions need a void function, so this one reports the failure and returns an empty
    // size; the caller's check on the width then stops the test.
    if (urls.empty()) return {0, 0};
    const auto response = await(http->send({.method = "GET", .url = urls[0]}));
    EXPECT_EQ(response.status, 200);
    // The span only borrows the response's body, which has to stay alive until the picture is
    // decoded.
    const auto picture = testing::decodeTestJpeg(
        std::span(reinterpret_cast<const std::uint8_t*>(response.body.data()), response.body.size()));
    return {picture.width, picture.height};
  }
};

// Follows one crop from end to end. The download is held back so that the busy state can be looked
// at, then released to let the cut be made and stored.
TEST_F(ResizableImageLocalBackendTest, ACropDownloadsTheSignedPictureIgnoresTapsMeanwhileAndStoresTheCut) {
  showStoredPicture();
  // Set after the block is shown and before the crop is chosen, so the crop's own download is the
  // one that stops at the gate.
  pictures->holding = true;
  chooseAction("sheet_content_edition_image_action_crop");
  // The address was signed by the backend for the screen's cache, and the
  // picture is asked of the backend's storage at that address.
  ASSERT_TRUE(settleUntil([&] { return pictures->held() == 1; }));
  frames();  // the actions sheet is gone
  // By now the resolver knows a signed address for the stored path; getting the path itself back
  // would mean that it had not been resolved.
  const std::string address = resolver->resolveForDisplay(stored);
  EXPECT_FALSE(SheetContentSheetImageStorage::isStoragePath(address)) << address;
  // One request, at the very address the screen uses: the crop did not have another one signed.
  EXPECT_EQ(pictures->urls, std::vector<std::string>{address});
  tester.pump();
  EXPECT_TRUE(tester.any(find::byType<tk::CircularProgressIndicator>()));

  // While the crop runs, a tap opens nothing and starts no second crop.
  ASSERT_TRUE(tester.tap(find::byType<SheetContentEditionResizableImage>()));
  frames();
  EXPECT_FALSE(actionsShown());
  // A second crop would have added a second held download.
  EXPECT_EQ(pictures->held(), 1u);

  pictures->release();
  ASSERT_TRUE(settleUntil([&] { return tester.any(find::byType<SheetContentEditionImageCropViewport>()); }));
  frames();  // the initial rectangle is set after the first frame
  ASSERT_TRUE(tapButton(tr("sheet_content_edition_image_crop_apply")));
  // The new address alone is not the end of the crop, so the wait also covers the progress
  // indicator going away.
  ASSERT_TRUE(settleUntil([&] {
    return node()->imageUrl() != stored && !tester.any(find::byType<tk::CircularProgressIndicator>());
  }));

  const std::string cut = node()->imageUrl();
  EXPECT_TRUE(cut.starts_with("img/") && cut.ends_with("-img.jpeg")) << cut;
  // The width is kept; the height follows the stored cut's proportions.
  const auto [width, height] = storedSize(cut);
  // Fatal, because the width is the divisor in the proportion below.
  ASSERT_GT(width, 0);
  // The initial rectangle does not cover the whole picture, so applying it untouched still cuts
  // something off the 900.
  EXPECT_LT(width, 900);
  EXPECT_EQ(node()->expectedSize().width, 300);
  ASSERT_TRUE(node()->expectedSize().height);
  // A cut of 720 × 480, for example, would give 300 × 480 / 720 = 200. The tolerance of 1 leaves
  // room for rounding to whole pixels.
  EXPECT_NEAR(*node()->expectedSize().height, 300.0 * height / width, 1.0);
  // The new path is signed ahead for the block, and the temporary cut is gone.
  EXPECT_TRUE(resolver->isResolvedForDisplay(cut));
  for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("sheet_content_crop_")) << entry.path();
  }
  // The crop must not leave a selection behind in the editor.
  EXPECT_FALSE(editor->composer().selection().has_value());
}

// Two ways for a crop to come to nothing. In both the node must be untouched, no temporary cut may
// remain, and the block must answer taps again; the error banner belongs to the refusal alone.
TEST_F(ResizableImageLocalBackendTest, ACropCancelledOrWhosePictureIsRefusedLeavesTheBlockAsItWas) {
  showStoredPicture();
  struct Case {
    std::string name;
    std::optional<int> refuseWith;
    bool banner;
  };
  const std::vector<Case> cases = {
      {"the crop sheet cancelled", std::nullopt, false},
      {"the picture's download refused", 404, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on every round, so a case without a status also clears the one left by another.
    pictures->refuseWith = c.refuseWith;
    chooseAction("sheet_content_edition_image_action_crop");
    // With a refused download there is no picture to cut, so the crop sheet is waited for and
    // cancelled only in the other case.
    if (!c.refuseWith) {
      ASSERT_TRUE(settleUntil([&] { return tester.any(find::byType<SheetContentEditionImageCropViewport>()); }));
      frames();
      ASSERT_TRUE(tapButton(tr("sheet_content_edition_image_crop_cancel")));
    }
    // The crop is over when both its sheet and the progress indicator are gone.
    ASSERT_TRUE(settleUntil([&] {
      return !tester.any(find::byType<SheetContentEditionImageCropViewport>()) &&
             !tester.any(find::byType<tk::CircularProgressIndicator>());
    }));
    frames();
    EXPECT_EQ(tester.any(find::byText(tr("sheet_edition_view_save_error_message"))), c.banner);
    EXPECT_EQ(node()->imageUrl(), stored);
    EXPECT_EQ(node()->expectedSize(), (ed::ImageNode::Size{300, 200}));
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("sheet_content_crop_")) << entry.path();
    }
    // The block takes taps again.
    tester.pump(std::chrono::seconds(5));  // the banner goes
    frames();
    ASSERT_TRUE(tester.tap(find::byType<SheetContentEditionResizableImage>()));
    frames();
    EXPECT_TRUE(actionsShown());
    // A tap near the top, above the actions sheet, closes it, so the next round starts from the
    // bare page.
    tester.tapAt({195, 20});  // the barrier
    frames();
  }
}

// A resize changes only the size kept in the node. The picture is downloaded to learn its
// proportions, and nothing new is stored.
TEST_F(ResizableImageLocalBackendTest, AResizeMeasuresTheSignedPictureAndKeepsItsPath) {
  showStoredPicture();
  chooseAction("sheet_content_edition_image_action_resize");
  ASSERT_TRUE(settleUntil([&] { return tester.any(find::byType<tk::Slider>()); }));
  frames();
  // A single download, from the address already signed for the screen.
  EXPECT_EQ(pictures->urls, std::vector<std::string>{resolver->resolveForDisplay(stored)});
  // The block starts 300 wide, so 200 is a real change and the wait below cannot be met by the old
  // size.
  tester.slide(find::byType<tk::Slider>(), 200);
  tester.pump();
  ASSERT_TRUE(tapButton(tr("sheet_content_edition_image_resize_apply")));
  ASSERT_TRUE(settleUntil([&] { return node()->expectedSize().width == 200; }));
  frames();
  // 200 wide at the measured 3:2 of the stored picture; the same stored path.
  EXPECT_EQ(node()->imageUrl(), stored);
  // 200 × 600 / 900 = 133.3, kept as the whole number 133.
  EXPECT_EQ(node()->expectedSize().height, 133);
}

}  // namespace
}  // namespace quorvel::resizable_image_local_backend_test
