// The editor screen's save, autosave and leave rules over the scripted
// backend, with the frames and the app lifecycle of a real binding on the
// test clock.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_controller.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {
namespace {

namespace requests = tk::editor::requests;
using Choice = SheetContentEditionLeaveChoice;

// A text the codec writes back unchanged.
constexpr const char* kStored = "## Chapitre 1\n\nLe 14 juillet 1789.\n\nLa Bastille tombe.";

// Opens a controller on sheet 1 of a real manager, edits through the editor and then looks at what
// reached the scripted backend, which banners were shown and whether the screen asked to leave.
// Time stands still until a test advances the clock, which is what sets off autosaves and frames.
// The scripted writes answer at once with success or failure, or hold each write until the test
// answers it. Every test calls open() before it touches the controller or the editor.
class SheetContentEditionControllerTest : public testing::SignedInSheetsManagerFixture {
 protected:
  // Built on the base fixture's loop, which exists by then because base classes are constructed
  // before members.
  tk::WidgetsBinding binding{loop};
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<SheetContentEditionController> controller;
  // One entry for each banner shown, true for a successful save. open() does not clear it.
  std::vector<bool> banners;
  int exits = 0;

  // The manager holds sheets 1 and 2, with sheet 1 selected and holding `content`.
  void open(const std::string& content = kStored) {
    sheets = makeManager();
    auto first = row(1);
    first["content"] = content;
    load(*sheets, {first, row(2)});
    // The sheet is selected before the controller is made, because the controller gets only the
    // manager and has to find its sheet there.
    sheets->selectSheet(1);
    controller = std::make_shared<SheetContentEditionController>(
        sheets, SheetContentEditionEditorSurface{},
        SheetContentEditionController::Callbacks{.onSaveBanner = [this](bool ok) { banners.push_back(ok); },
                                                 .onExit = [this] { ++exits; }});
    controller->load();
  }
  void TearDown() override {
    // Some tests have already disposed the controller, so dispose() has to accept a second call.
    // Running the loop afterwards lets a save started by dispose() end while the fixture still
    // exists.
    if (controller) controller->dispose();
    loop.runUntilIdle();
  }

  tk::editor::Editor& editor() { return *controller->editor(); }
  std::string firstTextNodeId() {
    for (const auto& node : editor().document().nodes()) {
      // Tables, rules and the like are passed over, as text can only be inserted in a text node.
      // The result is empty when there is none.
      if (dynamic_cast<const tk::editor::TextNode*>(node.get())) return node->id();
    }
    return {};
  }
  void type(const std::string& text) {
    const auto id = firstTextNodeId();
    // Inserts at offset 0, so a later text lands before an earlier one: "x" and then "y" reads
    // "yx…". The selection is not set here.
    editor().execute(requests::InsertText{tk::editor::DocumentPosition::text(id, 0), text});
  }
  void frame() {
    // 17 ms is just over one frame at 60 Hz, so the binding has a frame due.
    clock.advance(std::chrono::milliseconds(17));
    loop.runUntilIdle();
  }
  std::vector<std::string> events() { return analytics.analytics->eventNames(); }
  static tk::Future<Choice> answer(Choice choice) { return tk::Future<Choice>::value(choice); }
};

// Unsaved changes --------------------------------------------------------------

TEST_F(SheetContentEditionControllerTest, OpeningAndLeavingAStoredTextTheCodecReproducesAsksNothing) {
  // Guards the premise: if the codec rewrote this text, the test would no longer be about a text
  // that is reproduced exactly.
  ASSERT_EQ(SheetContentMarkdownDocument::serializeDocument(*SheetContentMarkdownDocument::deserializeDocument(kStored)),
            kStored);
  open();
  bool asked = false;
  await(controller->attemptBack([&] {
    asked = true;
    return answer(Choice::dismiss);
  }));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(controller->canLeave());
  // Leaving is asked for on a frame, so exits is read only after one has run.
  frame();
  EXPECT_EQ(exits, 1);
}

TEST_F(SheetContentEditionControllerTest, TypingThenDeletingOrUndoingBackLeavesNothingUnsaved) {
  open();
  type("x");
  EXPECT_TRUE(controller->hasUnsavedChanges());
  EXPECT_TRUE(controller->canUndo());
  const auto id = firstTextNodeId();
  // Covers offsets 0 to 1, exactly the "x" just typed, so deleting it restores the stored text.
  editor().composer().setSelection(tk::editor::DocumentSelection{tk::editor::DocumentPosition::text(id, 0),
                                                                 tk::editor::DocumentPosition::text(id, 1)});
  editor().execute(requests::DeleteContent{});
  // Edits have taken place, yet nothing is unsaved: what counts is whether the content differs,
  // not whether it was touched.
  EXPECT_FALSE(controller->hasUnsavedChanges());

  type("y");
  // Takes back only the "y"; the text then equals the stored one again although older steps remain
  // in the history.
  controller->undo();
  EXPECT_FALSE(controller->hasUnsavedChanges());
  controller->redo();
  EXPECT_TRUE(controller->hasUnsavedChanges());
}

TEST_F(SheetContentEditionControllerTest, AStoredTextTheCodecNormalisesCountsAsUnchangedAndIsNotRewritten) {
  const std::string stored = "Intro\n\n\n\n1. un\n1. deux";
  // Guards the premise from the other side: the codec must change this text, with its extra blank
  // lines and its repeated "1.", or the test would prove nothing.
  ASSERT_NE(SheetContentMarkdownDocument::serializeDocument(*SheetContentMarkdownDocument::deserializeDocument(stored)),
            stored);
  open(stored);
  // A plain comparison of the codec's output with the stored text would report a change here, and
  // the user would be asked about an edit that was not made.
  EXPECT_FALSE(controller->hasUnsavedChanges());
  clock.advance(std::chrono::minutes(3));
  loop.runUntilIdle();
  EXPECT_TRUE(writes->calls.empty());
}

// Saving -------------------------------------------------------------------------

TEST_F(SheetContentEditionControllerTest, ASuccessfulSaveShowsTheBannerLogsAndLeavesAfterAFrame) {
  open();
  type("Nouveau ");
  // The argument asks to leave once the save succeeds; with false the screen stays.
  await(controller->saveSheet(true));
  ASSERT_EQ(writes->calls.size(), 1u);
  // Only the content column is sent, so the write cannot overwrite the sheet's other columns.
  EXPECT_EQ(writes->calls[0].columns, std::vector<std::string>{"content"});
  EXPECT_EQ(writes->calls[0].sheet.content(), controller->savedContent());
  EXPECT_EQ(banners, std::vector<bool>{true});
  EXPECT_EQ(events(), std::vector<std::string>{"sheet_content_edited"});
  EXPECT_EQ(analytics.analytics->calls().back().properties, nlohmann::ordered_json({{"isSuccess", true}}));
  EXPECT_FALSE(controller->hasUnsavedChanges());
  EXPECT_FALSE(controller->isSaving());
  // The save is done but the exit waits for the next frame.
  EXPECT_EQ(exits, 0);
  frame();
  EXPECT_EQ(exits, 1);
}

TEST_F(SheetContentEditionControllerTest, AFailedSaveStaysUnsavedAndTheNextTickRetriesSilently) {
  open();
  type("Nouveau ");
  // With false each write is answered at once as failed; true answers success, and nullopt holds
  // the write until answer() is called.
  writes->autoAnswer = false;
  await(controller->saveSheet(true));
  EXPECT_EQ(banners, std::vector<bool>{false});
  frame();
  EXPECT_EQ(exits, 0);
  // A failed write must not move the saved content forward, or the next tick would see nothing to
  // save and the text would be lost.
  EXPECT_TRUE(controller->hasUnsavedChanges());

  writes->autoAnswer = true;
  clock.advance(SheetContentEditionController::kAutosavePeriod);
  loop.runUntilIdle();
  // Two calls: the failed save and the retry by the autosave.
  EXPECT_EQ(writes->calls.size(), 2u);
  EXPECT_FALSE(controller->hasUnsavedChanges());
  // The autosave shows and logs nothing.
  EXPECT_EQ(banners, std::vector<bool>{false});
  // The single event belongs to the failed save that the user asked for; the silent retry added
  // none.
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(SheetContentEditionControllerTest, TheAutosaveWritesOnlyWhenSomethingChanged) {
  open();
  // Two periods pass with nothing typed, so a tick without changes must write nothing.
  clock.advance(SheetContentEditionController::kAutosavePeriod * 2);
  loop.runUntilIdle();
  EXPECT_TRUE(writes->calls.empty());
  type("x");
  clock.advance(SheetContentEditionController::kAutosavePeriod);
  loop.runUntilIdle();
  EXPECT_EQ(writes->calls.size(), 1u);
  EXPECT_TRUE(banners.empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(SheetContentEditionControllerTest, ASaveAskedDuringTheAutosaveRunsAfterItAndStillLeaves) {
  open();
  type("x");
  // The autosave's write is held open, which leaves time to type and to ask for a save while it
  // runs.
  writes->autoAnswer = std::nullopt;
  clock.advance(SheetContentEditionController::kAutosavePeriod);
  loop.runUntilIdle();
  ASSERT_EQ(writes->waiting(), 1u);
  type("y");  // typed while the autosave writes
  auto asked = controller->saveSheet(true);
  loop.runUntilIdle();
  // Still one: the asked save queues behind the running write instead of overlapping it, as two
  // writes at once could land in the wrong order.
  EXPECT_EQ(writes->waiting(), 1u);
  writes->answer(true);
  loop.runUntilIdle();
  ASSERT_EQ(writes->waiting(), 1u);
  // The second write takes the document as it is when it starts, so it includes the "y" typed
  // after the autosave had taken its text.
  EXPECT_EQ(writes->calls[1].sheet.content(),
            SheetContentMarkdownDocument::serializeDocument(editor().document()));
  writes->answer(true);
  loop.runUntilIdle();
  EXPECT_TRUE(asked.isDone());
  // One banner for two successful writes: only the asked save shows one.
  EXPECT_EQ(banners, std::vector<bool>{true});
  frame();
  EXPECT_EQ(exits, 1);
}

TEST_F(SheetContentEditionControllerTest, TheOpenedSheetIsWrittenEvenAfterAnotherWasSelected) {
  open();
  type("x");
  // The manager's selection moves on while the controller still holds edits to sheet 1. Saving
  // whatever is selected would put that text into sheet 2.
  sheets->selectSheet(2);
  await(controller->saveSheet(false));
  ASSERT_EQ(writes->calls.size(), 1u);
  EXPECT_EQ(writes->calls[0].sheet.id(), 1);
  // Position 1 is the second sheet, counted from zero; its content must be untouched.
  EXPECT_EQ(sheets->sheets().at(1).content(), row(2)["content"].get<std::string>());
}

TEST_F(SheetContentEditionControllerTest, AFocusedTableCellsTextIsWrittenBeforeSavingAndTesting) {
  open("Avant");
  auto table = SheetContentTableNode::make("t", {{"", ""}, {"", ""}});
  editor().execute(requests::InsertNodeAtEnd{table});
  // Saves the empty table first, so that the cell's text is the only change left for what follows.
  // This is write 0, and the one checked at the end is write 1.
  await(controller->saveSheet(false));
  // The cell's text lives in its field until the cell loses focus.
  auto focus = std::make_shared<tk::FocusNode>("sheetTableCell");
  SheetContentEditionTableFocusRegistry::instance().registerCell(
      {.row = 0, .column = 0, .focusNode = focus, .commit = [this] {
         const auto node = std::dynamic_pointer_cast<const SheetContentTableNode>(editor().document().nodeById("t"));
         // The commit can run more than once, for the unsaved check and again for the save. The
         // comparison makes a repeat do nothing instead of adding another edit.
         if (node && node->rows()[0][0] != "Date") {
           editor().execute(requests::ReplaceNode{"t", node->copyWithRows({{"Date", ""}, {"", ""}})});
         }
       }},
      "t");
  focus->requestFocus();
  // Apart from the focused cell nothing differs from the last save, so true here shows that its
  // pending text is counted.
  EXPECT_TRUE(controller->hasUnsavedChanges());
  await(controller->saveSheet(false));
  // The registry is one instance shared by the whole process and the commit captures this fixture,
  // so the entry must go before the test ends.
  SheetContentEditionTableFocusRegistry::instance().unregisterCell("t", 0, 0);
  ASSERT_EQ(writes->calls.size(), 2u);
  EXPECT_NE(writes->calls[1].sheet.content()->find("Date"), std::string::npos);
}

TEST_F(SheetContentEditionControllerTest, RemovedWithChangesItSavesSilentlyButNotAfterADiscard) {
  open();
  type("x");
  // Disposing with unsaved text starts a write that outlives the call, hence the loop run before
  // the count.
  controller->dispose();
  loop.runUntilIdle();
  ASSERT_EQ(writes->calls.size(), 1u);
  EXPECT_NE(writes->calls[0].sheet.content()->find("x"), std::string::npos);
  EXPECT_TRUE(events().empty());

  // A fresh backend sets the count back to zero; it is put in place before open() builds the next
  // manager.
  writes = std::make_shared<testing::ScriptedSheetWrites>();
  open();
  type("x");
  // A discard leaves the document different from the saved text, so dispose() cannot go by the
  // difference alone: it must also know that the user gave the changes up.
  await(controller->attemptBack([] { return answer(Choice::discard); }));
  controller->dispose();
  loop.runUntilIdle();
  EXPECT_TRUE(writes->calls.empty());
}

TEST_F(SheetContentEditionControllerTest, GoingToTheBackgroundWithChangesSavesAtOnce) {
  open();
  // Paused without changes first, to show that going to the background does not write by itself.
  binding.handleAppLifecycleStateChanged(tk::AppLifecycleState::paused);
  loop.runUntilIdle();
  EXPECT_TRUE(writes->calls.empty());
  binding.handleAppLifecycleStateChanged(tk::AppLifecycleState::resumed);
  type("x");
  binding.handleAppLifecycleStateChanged(tk::AppLifecycleState::paused);
  // The clock has not moved, so the write comes from the lifecycle change and not from an autosave
  // tick.
  loop.runUntilIdle();
  EXPECT_EQ(writes->calls.size(), 1u);
  EXPECT_FALSE(controller->hasUnsavedChanges());
}

// Leaving --------------------------------------------------------------------------

TEST_F(SheetContentEditionControllerTest, ThePromptsChoices) {
  struct Case {
    Choice choice;
    bool writeOk;
    std::size_t writes;
    int exits;
    bool stillUnsaved;
  };
  // Only a discard or a successful save leaves. A discard keeps the changes counted as unsaved,
  // and a save that fails writes once but stays, so that the text is not lost.
  const std::vector<Case> cases{
      {Choice::discard, true, 0, 1, true},
      {Choice::save, true, 1, 1, false},
      {Choice::save, false, 1, 0, true},
      {Choice::dismiss, true, 0, 0, true},
  };
  for (const auto& c : cases) {
    // Each row gets its own backend and exit count, since the checks compare totals and not
    // differences.
    writes = std::make_shared<testing::ScriptedSheetWrites>();
    exits = 0;
    open();
    type("x");
    // Set after the typing and before the prompt, so that it decides the answer to the save made
    // from the prompt.
    writes->autoAnswer = c.writeOk;
    bool asked = false;
    await(controller->attemptBack([&] {
      asked = true;
      return answer(c.choice);
    }));
    frame();
    const auto label = ::testing::Message() << static_cast<int>(c.choice) << " ok=" << c.writeOk;
    EXPECT_TRUE(asked) << label;
    EXPECT_EQ(writes->calls.size(), c.writes) << label;
    EXPECT_EQ(exits, c.exits) << label;
    EXPECT_EQ(controller->hasUnsavedChanges(), c.stillUnsaved) << label;
    // Comes after the checks, because disposing with changes that were neither saved nor discarded
    // writes once more and would spoil the row's count.
    controller->dispose();
    loop.runUntilIdle();
    writes->autoAnswer = true;
  }
}

}  // namespace
}  // namespace quorvel
