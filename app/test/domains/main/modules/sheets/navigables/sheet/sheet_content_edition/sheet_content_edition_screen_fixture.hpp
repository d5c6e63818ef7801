#pragma once

// The editor screen as a user meets it: pushed on "/edit" over a "home" page,
// on the sheets manager over the scripted backend, with the real editor view.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "platform/plugins/image_picker.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/testing/document_editor_tester.hpp"
#include "toolkit/editor/text_node.hpp"
#include "toolkit/image/asset_image_loader.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::testing {

struct SheetContentEditionScreenOptions {
  // More sheets fetched after sheet 1 (which holds the content and is selected).
  std::vector<Json> otherRows;
  // Provided to the screen when set (the web-app card reads it).
  std::shared_ptr<tk::PreferencesStore> preferences;
  // False: the screen opens with no sheet selected.
  bool selectSheet = true;
  // Provided to the screen when set (the insert menu's camera and gallery).
  std::shared_ptr<platform::plugins::ImagePicker> imagePicker;
};

class SheetContentEditionScreenFixture : public SheetsManagerFixture {
 protected:
  tk::testing::WidgetTester tester;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;

  void openEditor(const std::string& stored, SheetContentEditionScreenOptions options = {}) {
    signIn();
    sheets = makeManager();
    auto first = row(1);
    first["content"] = stored;
    std::vector<Json> rows{first};
    rows.insert(rows.end(), options.otherRows.begin(), options.otherRows.end());
    http->enqueue(Answer::json(200, nlohmann::json(Json(std::move(rows)))));
    auto loaded = sheets->fetchSheets();
    tester.idle();
    ASSERT_TRUE(loaded.isDone());
    if (options.selectSheet) sheets->selectSheet(1);
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{{"fr-FR", "{}"}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    router = tk::Router::create(
        {.routes = {tk::PathRoute{.path = "/",
                                  .builder = [](tk::BuildContext&, const tk::RouterState&) {
                                    return tk::WidgetPtr(tk::Text("home"));
                                  }},
                    tk::PathRoute{.path = "/edit", .builder = [](tk::BuildContext&, const tk::RouterState&) {
                                    return tk::WidgetPtr(SheetContentEditionView());
                                  }}}});
    auto app = themedTestApp(tk::ThemeMode::light, tk::LocalizationsScope(l10n, router->view()));
    std::vector<tk::ProviderEntry> provided{tk::Provide<ReviewSheetsManager>::value(sheets)};
    if (options.preferences) provided.push_back(tk::Provide<tk::PreferencesStore>::value(options.preferences));
    if (options.imagePicker) {
      provided.push_back(tk::Provide<platform::plugins::ImagePicker>::value(options.imagePicker));
    }
    tester.pumpWidget(tk::ProviderScope(std::move(provided), std::move(app)));
    tester.pumpAndSettle();
    router->push<bool>("/edit").ignore();
    tester.pumpAndSettle();
  }
  void TearDown() override {
    tester.pumpAndSettle();
    if (_pictures) {
      tester.pumpWidget(tk::SizedBox({}));
      tester.binding().pipeline().setImageCache(nullptr);
    }
  }

  // The sheets' pictures as a device shows them: every address signed, and
  // each download `picture`, decoded for the page.
  void showStoredPictures(std::vector<std::uint8_t> picture) {
    http->setHandler(signedAddresses);
    _pictureLoader = std::make_unique<tk::AssetImageLoader>(
        std::filesystem::temp_directory_path(), [picture = std::move(picture)](std::string) {
          return tk::Future<std::vector<std::uint8_t>>::value(picture);
        });
    _pictures = std::make_unique<tk::ImageCache>(*_pictureLoader);
    tester.binding().pipeline().setImageCache(_pictures.get());
  }
  // Lets the workers and the backend answer, and the frames run, until `done`.
  bool settleUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      tester.loop().runUntil(done);
      if (!done()) tester.pump(std::chrono::milliseconds(50));
    }
    return done();
  }

  // A signed address for every picture of the sheets' bucket, so image blocks
  // resolve and take their height (`http->setHandler`); other requests go to the queue.
  static std::optional<Answer> signedAddresses(const platform::HttpRequest& request) {
    static constexpr std::string_view kSign = "/object/sign/review-sheets/";
    const auto at = request.url.find(kSign);
    if (at == std::string::npos) return std::nullopt;
    return Answer::json(200, {{"signedURL", std::string(kSign) + request.url.substr(at + kSign.size()) + "?token=t"}});
  }

  const tk::editor::DocumentEditorOptions& editorOptions() {
    return tester.widget<tk::editor::DocumentEditor>(tk::find::byType<tk::editor::DocumentEditor>()).options();
  }
  std::shared_ptr<tk::editor::Editor> editor() { return editorOptions().editor; }
  tk::GlobalKey<tk::editor::DocumentLayout> layoutKey() { return *editorOptions().layoutKey; }
  tk::editor::testing::DocumentEditorTester typing() { return {tester, layoutKey(), editor()}; }
  tk::ScrollController& page() {
    return *tester.widget<tk::SingleChildScrollView>(tk::find::byType<tk::SingleChildScrollView>().at(0))
                .options()
                .controller;
  }
  std::string nodeWithText(const std::string& text) {
    for (const auto& node : editor()->document().nodes()) {
      const auto* t = dynamic_cast<const tk::editor::TextNode*>(node.get());
      if (t != nullptr && t->text().text() == text) return node->id();
    }
    return {};
  }

 private:
  std::unique_ptr<tk::AssetImageLoader> _pictureLoader;
  std::unique_ptr<tk::ImageCache> _pictures;
};

}  // namespace quorvel::testing
