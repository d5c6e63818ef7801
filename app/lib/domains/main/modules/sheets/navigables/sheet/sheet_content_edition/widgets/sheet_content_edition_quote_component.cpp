/*
 * Keeps a quote's two text fields and its document node in step. Typing goes from a field through
 * persistBody or persistAuthor into a ReplaceNode request, and a changed node comes back through
 * didUpdateWidget, which refills a field only where that can't disturb typing. Focus drives the
 * rest: the listeners clear the editor's selection, show or hide the author slot and time the
 * selection of the placeholder. The state also registers its focus nodes under the node id, so
 * code outside the widget can put the caret in the body; that entry has to follow the id and go
 * away in dispose.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_quote_component.hpp"

#include <algorithm>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_component_builders.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/text_input/text_input_formatter.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/tap_region.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace quorvel {

namespace sheet_content_edition_quote_detail {

namespace ed = tk::editor;

// Gives null when the id names no node, a node of another type or a paragraph that isn't a quote,
// so a late write can't touch a block that was deleted or converted meanwhile.
std::shared_ptr<const ed::ParagraphNode> quoteNode(ed::Editor& editor, const std::string& id) {
  auto node = std::dynamic_pointer_cast<const ed::ParagraphNode>(editor.document().nodeById(id));
  if (!node || !sheetContentEditionNodeIsQuote(*node)) return nullptr;
  return node;
}

// Called on typing, on loss of focus and on exit with the same text; the comparison makes the
// repeats free, so one change gives one ReplaceNode.
void persistBody(const std::weak_ptr<ed::Editor>& weak, const std::string& id, const std::string& text) {
  const auto editor = weak.lock();
  if (!editor) return;
  const auto node = quoteNode(*editor, id);
  if (!node || node->text().text() == text) return;
  // The selection is cleared before the swap, so it isn't left pointing into text that is about to
  // be replaced.
  sheetContentEditionClearEditorSelection(*editor);
  editor->execute(ed::requests::ReplaceNode{id, node->copyWithText(ed::AttributedText(text))});
}

// The author lives in the node's metadata, not in its text. A missing entry counts as an empty
// string, so an untouched author field on a quote without one writes nothing.
void persistAuthor(const std::weak_ptr<ed::Editor>& weak, const std::string& id, const std::string& text) {
  const auto editor = weak.lock();
  if (!editor) return;
  const auto node = quoteNode(*editor, id);
  if (!node || node->metadataString(ed::metadata_keys::quoteAuthor).value_or("") == text) return;
  sheetContentEditionClearEditorSelection(*editor);
  // Works on a copy of the whole map and changes one key, so the node's other metadata survives
  // the replacement.
  auto metadata = node->metadata();
  metadata.insert_or_assign(std::string(ed::metadata_keys::quoteAuthor), text);
  editor->execute(ed::requests::ReplaceNode{id, node->copyWithMetadata(std::move(metadata))});
}

std::size_t lineBreaks(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Owns the controllers and focus nodes of one quote. Callbacks that may run later capture a weak
// pointer beside the raw this: the lock keeps the state alive during the call, and mounted() tells
// whether it is still in the tree. The raw pointer must not be used before both checks.
class QuoteState final : public tk::State<SheetContentEditionQuoteComponent> {
 protected:
  void initState() override {
    const auto& o = widget().options();
    _body.setText(o.body);
    _author.setText(o.author);
    // An author made only of spaces counts as none, here and wherever the slot's visibility is
    // decided.
    _revealed = !StringUtil::trim(o.author).empty();
    _bodyListener = _bodyFocus->addListener([this] { onBodyFocusChanged(); });
    _authorListener = _authorFocus->addListener([this] { onAuthorFocusChanged(); });
    registerFocus();
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // A focus request made before this quote existed is answered one frame later, once the first
    // build has put the field in the tree.
    sheetContentEditionAfterNextFrame([weak, id = o.nodeId] {
      if (auto self = weak.lock()) SheetContentEditionQuoteFocusRegistry::instance().tryFulfillPendingBodyFocus(id);
    });
  }

  void didUpdateWidget(const SheetContentEditionQuoteComponent& old) override {
    const auto& o = widget().options();
    if (old.options().nodeId != o.nodeId) {
      // The registry is keyed by node id. Without this the old id would still lead to this state's
      // body field after the widget has moved to another node.
      SheetContentEditionQuoteFocusRegistry::instance().unregister(old.options().nodeId, _bodyFocus.get());
    }
    registerFocus();
    // While the body has focus, the field may be ahead of the widget's copy, and setting the text
    // would disturb the typing. A change from elsewhere is therefore taken over only when the
    // field is idle.
    if (!_bodyFocus->hasFocus() && _body.text() != o.body) _body.setText(o.body);
    // The author is guarded by comparison instead of focus: a rebuild with an unchanged author
    // leaves the field alone, and one that merely echoes what was just typed finds the texts
    // equal.
    if (o.author != old.options().author && o.author != _author.text()) _author.setText(o.author);
    // This only ever raises the flag. Emptying the author while typing must not remove the field
    // under the caret; hiding is left to the loss of focus.
    if (!StringUtil::trim(o.author).empty()) _revealed = true;
  }

  void dispose() override {
    // Makes a pending placeholder timer stale. The listeners are then removed before the focus
    // nodes are disposed, so tearing down can't call back into this state.
    ++_generation;
    SheetContentEditionQuoteFocusRegistry::instance().unregister(widget().options().nodeId, _bodyFocus.get());
    _bodyFocus->removeListener(_bodyListener);
    _authorFocus->removeListener(_authorListener);
    _bodyFocus->dispose();
    _authorFocus->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const auto bodyStyle = SheetContentQuoteLayout::quoteTextStyle(context);
    tk::WidgetPtr body;
    // A body with math is rendered read-only, so in that case there is no body field and none of
    // the typing callbacks below are set up.
    if (sheetContentEditionTextContainsMath(o.body)) {
      body = sheetContentEditionWrapReadOnlyTextComponent(nullptr, o.body, true, bodyStyle);
    } else {
      std::weak_ptr<tk::StateBase> weak = weak_from_this();
      tk::TextFieldOptions field;
      field.controller = &_body;
      field.focusNode = _bodyFocus.get();
      field.keyboardType = tk::TextInputType::multiline;
      field.textInputAction = tk::TextInputAction::done;
      field.minLines = 1;
      field.maxLines = std::nullopt;
      field.style = bodyStyle;
      // A typed or pasted line break never enters the body: it leaves the quote.
      field.inputFormatters = {tk::TextInputFormatter::withFunction(
          [weak, this](const tk::TextEditingValue& before, const tk::TextEditingValue& after) {
            // Break counts are compared, rather than any break refused, so a stored body that
            // already has some stays editable. Going from 1 break to 1 or 0 passes; pasting "a\nb"
            // into "x" goes from 0 to 1 and is refused.
            if (lineBreaks(after.text) <= lineBreaks(before.text)) return after;
            // Leaving waits a frame because the field is still in the middle of applying this
            // edit; moving the focus from inside the formatter would interrupt it.
            sheetContentEditionAfterNextFrame([weak, this] {
              if (auto self = weak.lock(); self && mounted()) exitToEditorBelow();
            });
            // The whole edit is dropped, so text pasted together with the break is not inserted
            // either.
            return before;
          })};
      // Editor and id are captured by value, so a write goes to the node this field was built for
      // and doesn't depend on the state.
      field.onChanged = [editor = o.editor, id = o.nodeId](const std::string& text) { persistBody(editor, id, text); };
      // Done leaves through the submit action, with the field's focus still
      // there to leave from (the field would otherwise drop it first).
      field.onEditingComplete = [] {};
      field.onSubmitted = [weak, this](const std::string&) {
        if (auto self = weak.lock(); self && mounted()) exitToEditorBelow();
      };
      body = tk::TextField(std::move(field));
    }
    tk::TextFieldOptions author;
    author.controller = &_author;
    author.focusNode = _authorFocus.get();
    author.textInputAction = tk::TextInputAction::done;
    author.textAlign = tk::TextAlign::right;
    author.style = SheetContentQuoteLayout::authorTextStyle(context);
    author.decoration.hintText = tk::tr(context, "sheet_content_edition_quote_author_placeholder");
    auto hint = SheetContentQuoteLayout::authorTextStyle(context);
    hint.color = CustomTokens::textLower(context);
    author.decoration.hintStyle = hint;
    author.onChanged = [editor = o.editor, id = o.nodeId](const std::string& text) { persistAuthor(editor, id, text); };
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    author.onEditingComplete = [] {};
    author.onSubmitted = [weak, this](const std::string&) {
      if (auto self = weak.lock(); self && mounted()) exitToEditorBelow();
    };
    return tk::TapRegion(
        {.groupId = SheetContentEditionQuoteComponent::kTapRegionGroup,
         .onTapOutside =
             [weak, this] {
               if (auto self = weak.lock(); self && mounted()) onTapOutsideQuote();
             }},
        SheetContentQuote({.body = std::move(body),
                           .author = o.author,
                           .authorField = tk::TextField(std::move(author)),
                           .authorPlaceholder = tk::tr(context, "sheet_content_edition_quote_author_placeholder"),
                           .showsAuthorSlot = showsAuthorSlot(),
                           .onBottomTap = [weak, this] {
                             if (auto self = weak.lock(); self && mounted()) revealAuthorSlot();
                           }}));
  }

 private:
  // The stored author or the local flag is enough, which keeps the slot open while the field is
  // still empty or has just been emptied.
  bool showsAuthorSlot() const { return !StringUtil::trim(widget().options().author).empty() || _revealed; }

  // Runs at start and on each widget update, so the registry holds the current editor and editor
  // focus node rather than those of the first build.
  void registerFocus() {
    const auto& o = widget().options();
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    SheetContentEditionQuoteFocusRegistry::instance().registerQuote(
        o.nodeId, {.editor = o.editor,
                   .editorFocusNode = o.editorFocusNode,
                   .bodyFocus = _bodyFocus,
                   .focusBody =
                       [weak, this] {
                         auto self = weak.lock();
                         if (!self || !mounted()) return;
                         const auto& editorFocus = widget().options().editorFocusNode;
                         // The editor gives up the focus before the body asks for it, so the two
                         // don't compete for the keyboard.
                         if (editorFocus && editorFocus->hasFocus()) editorFocus->unfocus();
                         _bodyFocus->requestFocus();
                       },
                   .authorFocus = _authorFocus});
  }

  void exitToEditorBelow() {
    // The call can arrive a frame late. If neither field has the focus any more, the user has
    // already gone elsewhere and must not be pulled back.
    if (!_bodyFocus->hasFocus() && !_authorFocus->hasFocus()) return;
    const auto& o = widget().options();
    // Both texts are saved before the focus moves on; fields that are already saved cost nothing
    // here.
    persistBody(o.editor, o.nodeId, _body.text());
    persistAuthor(o.editor, o.nodeId, _author.text());
    if (auto editor = o.editor.lock()) sheetContentEditionFocusEditorAfterQuoteNode(*editor, o.editorFocusNode, o.nodeId);
  }

  // Both fields give the keyboard back to the editor.
  void onTapOutsideQuote() {
    // Taps outside are reported even when this quote isn't being edited; without the check any of
    // them would hand the focus to the editor.
    if (!_bodyFocus->hasFocus() && !_authorFocus->hasFocus()) return;
    sheetContentEditionExitQuoteEditing(widget().options().editorFocusNode, widget().options().nodeId);
  }

  void revealAuthorSlot() {
    // The slot is revealed first and focused a frame later, because the author field has to be
    // laid out before it can take the focus.
    setState([&] { _revealed = true; });
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    sheetContentEditionAfterNextFrame([weak, this] {
      if (auto self = weak.lock(); self && mounted()) _authorFocus->requestFocus();
    });
  }

  void onBodyFocusChanged() {
    if (!mounted()) return;
    const auto& o = widget().options();
    if (_bodyFocus->hasFocus()) {
      if (_authorFocus->hasFocus()) _authorFocus->unfocus();
      if (auto editor = o.editor.lock()) sheetContentEditionClearEditorSelection(*editor);
      if (_body.text() == SheetContentEditionQuoteComponent::kPlaceholder) scheduleSelectPlaceholder();
    } else {
      // Losing the focus cancels a scheduled placeholder selection and saves the body once more,
      // in case the last change wasn't written.
      ++_generation;
      persistBody(o.editor, o.nodeId, _body.text());
    }
  }

  void onAuthorFocusChanged() {
    if (!mounted()) return;
    const auto& o = widget().options();
    if (_authorFocus->hasFocus()) {
      if (_bodyFocus->hasFocus()) _bodyFocus->unfocus();
      if (auto editor = o.editor.lock()) sheetContentEditionClearEditorSelection(*editor);
      _revealed = true;
    } else if (StringUtil::trim(o.author).empty()) {
      // Leaving the field without an author folds the slot away again. The text itself needs no
      // saving here, as onChanged has written it.
      _revealed = false;
    }
    setState();
  }

  // Selects the placeholder so the first letter typed replaces it, unless the
  // field lost focus or changed meanwhile.
  void scheduleSelectPlaceholder() {
    // Each request gets its own number, and blur and dispose advance it too. Focus takes 1, blur
    // makes it 2, a new focus takes 3: the first timer still carries 1 and does nothing.
    const int generation = ++_generation;
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    _placeholderTimer = tk::Timer::once(std::chrono::milliseconds(400), [weak, this, generation] {
      auto self = weak.lock();
      if (!self || !mounted() || generation != _generation || !_bodyFocus->hasFocus()) return;
      if (_body.text() != SheetContentEditionQuoteComponent::kPlaceholder) return;
      // The length is taken from AttributedText and not from the string's size, since each
      // guillemet is two bytes in UTF-8 and the byte count exceeds the number of characters.
      _body.setSelection(tk::TextSelection{0, tk::editor::AttributedText(_body.text()).length()});
    });
  }

  tk::TextEditingController _body;
  tk::TextEditingController _author;
  // Shared because the registry is given the focus nodes as well, while the text fields only
  // receive raw pointers to them.
  std::shared_ptr<tk::FocusNode> _bodyFocus = std::make_shared<tk::FocusNode>("sheetQuoteBody");
  std::shared_ptr<tk::FocusNode> _authorFocus = std::make_shared<tk::FocusNode>("sheetQuoteAuthor");
  tk::ChangeNotifier::ListenerId _bodyListener = 0;
  tk::ChangeNotifier::ListenerId _authorListener = 0;
  // Keeps the author slot visible while there is no stored author; raised by a tap at the bottom
  // or by focus, lowered on blur.
  bool _revealed = false;
  int _generation = 0;
  tk::Timer _placeholderTimer;
};

}  // namespace sheet_content_edition_quote_detail

std::shared_ptr<tk::StateBase> SheetContentEditionQuoteComponent::createState() const {
  return std::make_shared<sheet_content_edition_quote_detail::QuoteState>();
}

}  // namespace quorvel
