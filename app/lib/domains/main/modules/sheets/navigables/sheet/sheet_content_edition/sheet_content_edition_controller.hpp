#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_document_ops.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_surface.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_leave_choice.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/ui/app_lifecycle.hpp"

namespace quorvel {

// The editor screen's document and its way back to the sheet: loading, undo
// and redo, saving (asked, every 60 s, and when the app goes to the
// background), and leaving with or without the unsaved changes. The screen
// shows what it says through the callbacks; it works without a view.
//
// The editor loses nothing: the baseline for unsaved changes is the loaded
// document as the codec writes it (a normalised stored text is no change);
// saves write the sheet that was opened, even once another is selected (with
// none opened a save fails: there is nowhere to write); a
// save asked while one runs waits for it instead of being dropped; a focused
// table cell's text is written into the document before every save and test;
// a screen removed with changes it did not discard saves them silently.
class SheetContentEditionController : public std::enable_shared_from_this<SheetContentEditionController> {
 public:
  static constexpr auto kAutosavePeriod = std::chrono::seconds(60);
  static constexpr const char* kEditedEvent = "sheet_content_edited";

  struct Callbacks {
    // A flag the screen shows changed (saving, can leave, undo, redo).
    std::function<void()> onChanged;
    // After every edit, undo and redo included (chapters, section keys).
    std::function<void()> onEdited;
    // A save the user asked for answered, while the screen is shown.
    std::function<void(bool ok)> onSaveBanner;
    // Leave now: the pop guard lets the route go (after the next frame).
    std::function<void()> onExit;
    // The keyboard resync after a structural edit.
    std::function<void()> onResyncKeyboard;
  };

  SheetContentEditionController(std::shared_ptr<ReviewSheetsManager> sheets, SheetContentEditionEditorSurface surface,
                                Callbacks callbacks);
  ~SheetContentEditionController();
  SheetContentEditionController(const SheetContentEditionController&) = delete;
  SheetContentEditionController& operator=(const SheetContentEditionController&) = delete;

  // Reads the selected sheet, builds the editor and starts the autosave and
  // the background save.
  void load();
  // The screen goes: timers and listeners stop; changes not discarded are
  // saved silently (the save holds the manager until it answers).
  void dispose();
  bool isShown() const noexcept { return _shown; }

  const std::optional<ReviewSheet>& sheet() const noexcept { return _sheet; }
  const std::shared_ptr<tk::editor::Editor>& editor() const noexcept { return _editor; }
  tk::editor::Document& document() const { return _editor->document(); }
  tk::editor::DocumentComposer& composer() const { return _editor->composer(); }
  SheetContentEditionDocumentOps& documentOps() const { return *_documentOps; }
  const std::string& savedContent() const noexcept { return _savedContent; }

  bool hasUnsavedChanges();
  bool isSaving() const noexcept { return _isSaving; }
  bool canLeave() const noexcept { return _canLeave; }
  bool canUndo() const noexcept { return _canUndo; }
  bool canRedo() const noexcept { return _canRedo; }

  void undo();
  void redo();
  // A save asked while another runs starts once that one has answered.
  tk::Future<void> saveSheet(bool exitAfter, bool silent = false);
  // The back button and every refused pop: leaves at once without unsaved
  // changes, else asks through `prompt`.
  tk::Future<void> attemptBack(std::function<tk::Future<SheetContentEditionLeaveChoice>()> prompt);
  void exitNow();

 private:
  struct QueuedSave {
    bool exitAfter = false;
    bool silent = true;
    std::vector<tk::Completer<void>> waiters;
  };

  void syncEditorHistoryState();
  void commitFocusedCells();
  ReviewSheet sheetToWrite(const std::string& text) const;
  tk::Future<void> writeOnce(bool exitAfter, bool silent);
  void onAutosaveTick();
  void onLifecycle(tk::AppLifecycleState state);
  void changed() const;

  std::shared_ptr<ReviewSheetsManager> _sheets;
  SheetContentEditionEditorSurface _surface;
  Callbacks _callbacks;
  std::optional<ReviewSheet> _sheet;
  std::shared_ptr<tk::editor::Editor> _editor;
  std::unique_ptr<SheetContentEditionDocumentOps> _documentOps;
  std::optional<tk::editor::Editor::ListenerId> _editorHistoryListener;
  std::string _savedContent;
  bool _isSaving = false;
  bool _canLeave = false;
  bool _discarded = false;
  bool _canUndo = false;
  bool _canRedo = false;
  bool _shown = false;
  std::optional<QueuedSave> _queued;
  tk::Timer _autosaveTimer;
  std::unique_ptr<tk::AppLifecycleListener> _lifecycle;
};

}  // namespace quorvel
