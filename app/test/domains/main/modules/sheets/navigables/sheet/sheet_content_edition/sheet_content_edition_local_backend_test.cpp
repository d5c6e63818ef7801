// One editor save against the local backend: the `content` column read back
// by another launch holds the edited document.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_controller.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "app/test/support/local_sheets_manager.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {
namespace {

// Both calls do nothing. The folders manager is given a launcher, but the test creates its folder
// directly, so no bottom sheet has to open.
struct NoFolderSheetLauncher final : FolderBottomsheetLauncher {
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

class SheetContentEditionLocalBackendTest : public testing::LocalBackendFixture<> {
 protected:
  tk::WidgetsBinding binding{loop};
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // Declared after `prefs` because members are initialised in order of declaration and makeClient
  // takes it.
  std::shared_ptr<platform::supabase::SupabaseClient> client = makeClient(prefs);

  // The test calls this twice, for the launch that writes and for the one that reads. Both
  // managers share the client, so the second reads under the same sign-in.
  std::shared_ptr<ReviewSheetsManager> sheetsManager() {
    return testing::localSheetsManager(client, prefs);
  }
  // Lets queued work finish while the client and the binding still exist.
  void TearDown() override { loop.runUntilIdle(); }
};

TEST_F(SheetContentEditionLocalBackendTest, ASaveWritesTheContentColumnOfTheOpenedSheet) {
  await(client->auth().signInAnonymously());
  auto folders = ReviewSheetFoldersManager::create({.client = client,
                                                    .offlineCache = std::make_shared<OfflineLaunchCache>(prefs),
                                                    .folderBottomsheet = std::make_shared<NoFolderSheetLauncher>()});
  auto folder = await(folders->createFolder("Histoire", "evian", "book"));
  ASSERT_TRUE(folder);
  auto sheets = sheetsManager();
  auto sheet = await(sheets->createSheet(folder->id(), "Révolution", SheetSize::medium));
  ASSERT_TRUE(sheet);
  // The controller is given the manager and no sheet id, so the selection tells it which sheet to
  // edit and has to be made before load().
  sheets->selectSheet(sheet->id());

  std::vector<bool> banners;
  auto controller = std::make_shared<SheetContentEditionController>(
      sheets, SheetContentEditionEditorSurface{},
      SheetContentEditionController::Callbacks{.onSaveBanner = [&](bool ok) { banners.push_back(ok); }});
  controller->load();
  auto& editor = *controller->editor();
  auto heading = tk::editor::ParagraphNode::make(
      "h", tk::editor::AttributedText("Chapitre 1"),
      {{std::string(tk::editor::metadata_keys::blockType), std::string(tk::editor::block_types::header2)}});
  editor.execute(tk::editor::requests::InsertNodeAtIndex{0, heading});
  // Taken before the save, so the stored text is compared with what the editor held at that
  // moment.
  const auto written = SheetContentMarkdownDocument::serializeDocument(editor.document());
  ASSERT_TRUE(controller->hasUnsavedChanges());
  await(controller->saveSheet(false));
  EXPECT_EQ(banners, std::vector<bool>{true});
  EXPECT_FALSE(controller->hasUnsavedChanges());
  controller->dispose();

  auto relaunched = sheetsManager();
  await(relaunched->fetchSheets());
  ASSERT_EQ(relaunched->sheets().size(), 1u);
  EXPECT_EQ(relaunched->sheets()[0].content(), written);
  // Equality alone would still pass if the heading had been lost before serializing; this ties the
  // stored text to the inserted level-two heading.
  EXPECT_NE(written.find("## Chapitre 1"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
