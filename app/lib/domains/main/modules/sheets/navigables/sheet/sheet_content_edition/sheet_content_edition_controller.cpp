/*
 * Runs one editing session over a sheet's text: load() turns the stored text into an editor and
 * starts the timer and lifecycle hooks, a listener reports edits, and the document goes back
 * through the sheets manager. The autosave, the background save, the save on leaving and the one
 * on removal meet in saveSheet(), which runs one writeOnce() at a time. Unsaved changes are found
 * by comparing the serialised document with _savedContent. The object must be owned by a
 * shared_ptr, and load() must come before undo or redo. Once dispose() clears _shown, the
 * callbacks stay silent.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_controller.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_edit_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

SheetContentEditionController::SheetContentEditionController(std::shared_ptr<ReviewSheetsManager> sheets,
                                                             SheetContentEditionEditorSurface surface,
                                                             Callbacks callbacks)
    : _sheets(std::move(sheets)), _surface(std::move(surface)), _callbacks(std::move(callbacks)) {}

// Covers a controller dropped without dispose(), which resets the listener id and so leaves
// nothing to remove here.
SheetContentEditionController::~SheetContentEditionController() {
  if (_editor && _editorHistoryListener) _editor->removeEditListener(*_editorHistoryListener);
}

void SheetContentEditionController::changed() const {
  if (_shown && _callbacks.onChanged) _callbacks.onChanged();
}

void SheetContentEditionController::load() {
  _shown = true;
  // Only a stored sheet can take the content: with nothing selected the
  // manager answers a blank stand-in that no row matches.
  if (auto selected = _sheets->selectedSheet(); selected.id() > 0) _sheet = std::move(selected);
  const auto stored = _sheet ? _sheet->content().value_or("") : std::string();
  auto document = SheetContentMarkdownDocument::deserializeDocument(stored);
  // The codec may normalise the stored text on the way in; what it writes back
  // for the untouched document is the baseline, so opening changes nothing.
  _savedContent = SheetContentMarkdownDocument::serializeDocument(*document);
  _editor = tk::editor::Editor::create(std::move(document), std::make_shared<tk::editor::DocumentComposer>());

  // The controller owns the editor and the editor keeps these callbacks, so a strong capture would
  // form a cycle that frees neither.
  std::weak_ptr<SheetContentEditionController> weak = weak_from_this();
  _editorHistoryListener = _editor->addEditListener([weak](const std::vector<tk::editor::EditEvent>&) {
    const auto self = weak.lock();
    if (!self) return;
    self->syncEditorHistoryState();
    if (self->_shown && self->_callbacks.onEdited) self->_callbacks.onEdited();
  });
  sheetContentEditionInstallEditRules(*_editor, [weak] {
    const auto self = weak.lock();
    if (self && self->_shown && self->_callbacks.onResyncKeyboard) self->_callbacks.onResyncKeyboard();
  });
  _documentOps = std::make_unique<SheetContentEditionDocumentOps>(_editor, _surface);
  _documentOps->attachInsertSelectionTracking();

  _autosaveTimer = tk::Timer::periodic(kAutosavePeriod, [weak] {
    if (const auto self = weak.lock()) self->onAutosaveTick();
  });
  // Without a widgets binding there is no lifecycle to listen to; the autosave timer runs all the
  // same.
  if (tk::WidgetsBinding::instanceOrNull() != nullptr) {
    _lifecycle = std::make_unique<tk::AppLifecycleListener>(tk::AppLifecycleListener::Callbacks{
        .onStateChange = [weak](tk::AppLifecycleState state) {
          if (const auto self = weak.lock()) self->onLifecycle(state);
        }});
  }
}

// _shown falls first so that the last save reports nothing to a screen that is gone, and the edit
// listener goes before hasUnsavedChanges() can write a focused cell into the document. The spawned
// save takes shared_from_this(), so this must run while a shared_ptr still owns the controller,
// not from the destructor.
void SheetContentEditionController::dispose() {
  if (!_shown) return;
  _shown = false;
  _autosaveTimer.cancel();
  _lifecycle.reset();
  if (!_editor) return;
  if (_editorHistoryListener) _editor->removeEditListener(*_editorHistoryListener);
  _editorHistoryListener.reset();
  _documentOps->detachInsertSelectionTracking();
  // Removed past the pop guard (a redirect, a deep link): keep the changes.
  if (!_discarded && hasUnsavedChanges()) tk::spawn(saveSheet(false, true));
}

void SheetContentEditionController::commitFocusedCells() {
  if (_editor) SheetContentEditionTableFocusRegistry::instance().commitFocusedCells();
}

// Not a plain query: it writes the focused cells into the document, then serialises the whole of
// it. The timer and lifecycle handlers therefore test their cheap flags first.
bool SheetContentEditionController::hasUnsavedChanges() {
  if (!_editor) return false;
  commitFocusedCells();
  return SheetContentMarkdownDocument::serializeDocument(_editor->document()) != _savedContent;
}

void SheetContentEditionController::syncEditorHistoryState() {
  if (!_shown) return;
  const bool canUndo = _editor->canUndo();
  const bool canRedo = _editor->canRedo();
  // An edit that leaves both flags as they were does not notify the screen.
  if (canUndo == _canUndo && canRedo == _canRedo) return;
  _canUndo = canUndo;
  _canRedo = canRedo;
  changed();
}

void SheetContentEditionController::undo() {
  _editor->undo();
  syncEditorHistoryState();
}

void SheetContentEditionController::redo() {
  _editor->redo();
  syncEditorHistoryState();
}

// Needs _sheet to be set, which writeOnce() checks. If the manager's list no longer holds the id,
// the copy taken at load serves as the base.
ReviewSheet SheetContentEditionController::sheetToWrite(const std::string& text) const {
  // The sheet opened, as the manager holds it now: another sheet may have
  // been selected meanwhile.
  ReviewSheet base = *_sheet;
  for (const auto& loaded : _sheets->sheets()) {
    if (loaded.id() == _sheet->id()) {
      base = loaded;
      break;
    }
  }
  return base.copyWith(base.category(), {.content = text});
}

tk::Future<void> SheetContentEditionController::saveSheet(bool exitAfter, bool silent) {
  // Keeps the controller alive across the waits below, those inside writeOnce() included, since
  // that coroutine takes no reference of its own.
  auto self = shared_from_this();
  if (!_editor) co_return;
  if (_isSaving) {
    if (!_queued) _queued = QueuedSave{};
    // Waiting saves merge into one write: an autosave (no exit, silent) joined by a save that
    // exits and is not silent gives one write that exits and shows the banner.
    _queued->exitAfter = _queued->exitAfter || exitAfter;
    _queued->silent = _queued->silent && silent;
    tk::Completer<void> done;
    _queued->waiters.push_back(done);
    co_await done.future();
    co_return;
  }
  _isSaving = true;
  changed();
  co_await writeOnce(exitAfter, silent);
  while (_queued) {
    // Taken out of _queued before the wait, so a save asked during this write opens a new entry
    // and the loop picks it up. Waiters are released only after the write that covers them.
    auto next = std::move(*_queued);
    _queued.reset();
    co_await writeOnce(next.exitAfter, next.silent);
    for (auto& waiter : next.waiters) waiter.complete();
  }
  _isSaving = false;
  changed();
}

tk::Future<void> SheetContentEditionController::writeOnce(bool exitAfter, bool silent) {
  commitFocusedCells();
  // Serialised before the wait: what is typed while the write runs is not in this text, so it
  // still counts as unsaved once _savedContent takes it.
  const auto text = SheetContentMarkdownDocument::serializeDocument(_editor->document());
  // Without a sheet there is nowhere to write: a failure, not a success.
  bool ok = false;
  if (_sheet) ok = co_await _sheets->updateSheet({"content"}, sheetToWrite(text));
  if (!silent) AnalyticsManager::instance().logEvent(kEditedEvent, Json{{"isSuccess", ok}});
  if (!_shown) co_return;
  if (ok) _savedContent = text;
  if (!silent && _callbacks.onSaveBanner) _callbacks.onSaveBanner(ok);
  if (ok && exitAfter) exitNow();
}

void SheetContentEditionController::onAutosaveTick() {
  // A tick during a save is simply dropped, as the next tick compares again.
  if (!_shown || _isSaving || !hasUnsavedChanges()) return;
  tk::spawn(saveSheet(false, true));
}

// Unlike the autosave, this does not skip when a save is running: the text may have changed since
// that one was serialised, so the new save queues behind it.
void SheetContentEditionController::onLifecycle(tk::AppLifecycleState state) {
  // The system may end a background app at any moment: save now, not at the
  // next tick.
  if (state != tk::AppLifecycleState::paused || !_shown || !hasUnsavedChanges()) return;
  tk::spawn(saveSheet(false, true));
}

tk::Future<void> SheetContentEditionController::attemptBack(
    std::function<tk::Future<SheetContentEditionLeaveChoice>()> prompt) {
  auto self = shared_from_this();
  if (!hasUnsavedChanges()) {
    exitNow();
    co_return;
  }
  const auto choice = co_await prompt();
  // The screen may have been removed while the prompt was open; dispose() has then dealt with the
  // changes.
  if (!_shown) co_return;
  switch (choice) {
    case SheetContentEditionLeaveChoice::discard:
      // Must be set before leaving, or dispose() would save the changes the user gave up.
      _discarded = true;
      exitNow();
      break;
    case SheetContentEditionLeaveChoice::save:
      // The exit depends on the write: if it fails, the screen stays open with its changes and the
      // banner tells so.
      co_await saveSheet(true);
      break;
    case SheetContentEditionLeaveChoice::dismiss:
      break;
  }
}

void SheetContentEditionController::exitNow() {
  // The guard opens first and the screen is told; the exit waits a frame so that the route sees
  // the open guard when it pops.
  _canLeave = true;
  changed();
  std::weak_ptr<SheetContentEditionController> weak = weak_from_this();
  sheetContentEditionAfterNextFrame([weak] {
    const auto self = weak.lock();
    if (self && self->_shown && self->_callbacks.onExit) self->_callbacks.onExit();
  });
}

}  // namespace quorvel
