/*
 * Builds the sheet editing screen and joins the controller, the editor, the toolbar and the bottom
 * sheets. The state creates the controller with callbacks that bring edits, save results, exit and
 * keyboard requests back to it, then loads the sheet before anything reads the document. Edits
 * refresh the chapter and section keys, held in maps shared with the block components, and
 * scrolling finds its targets through those keys. Section styling, insertion and picture import
 * run as coroutines or later callbacks, so they check that the screen is still there after each
 * wait.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"

#include <map>
#include <set>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_component_builders.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_controller.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_caret_placement.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import_overlay.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_ios_selection_menu.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_quote_component.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_table.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_toolbar.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_tap_delegates.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_navigation_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_picker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_card.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_dismissal.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_h1_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_markdown_styles.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/ios_controls_controller.hpp"
#include "toolkit/channels/clipboard.hpp"
#include "toolkit/channels/default_binary_messenger.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/stylesheet.hpp"
#include "toolkit/editor/software_keyboard_controller.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/scroll/scrollable.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/tap_region.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace sheet_content_edition_view_detail {

using Choice = SheetContentEditionLeaveChoice;

// The base stylesheet and the one used while the section style sheet is open both start from this
// value, so the extra room comes on top of the usual margin.
constexpr double kDocumentBottomPadding = 32;
// The section style sheet's height above the bottom safe-area inset.
constexpr double kSectionStyleSheetContentHeight = 208;

// Leave with unsaved changes: discard or save (a tap outside dismisses).
class UnsavedChangesDialog final : public tk::StatelessWidget {
 public:
  // Each button closes the dialog with its choice as the route's result. Closing it any other way
  // gives no result, which attemptBack turns into Choice::dismiss.
  tk::WidgetPtr build(tk::BuildContext& context) const override {
    return tk::Center(tk::Box(
        {.width = 320,
         .padding = tk::EdgeInsets::all(24),
         .color = CustomTokens::layoutNormal(context),
         .borderRadius = tk::BorderRadius::circular(16)},
        tk::Column(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
            {tk::Center(tk::SvgPicture::asset(CustomImages::iconWarning(), {.width = 32, .height = 32})),
             tk::SizedBox({.height = 16}),
             tk::Text(tk::tr(context, "sheet_content_edition_unsaved_changes_title"),
                      CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                              .fontSize = BodyFontSizeHelper::L_bold}),
                      {.textAlign = tk::TextAlign::center}),
             tk::SizedBox({.height = 24}),
             ClassicButton({.type = ClassicButtonType::secondary,
                            .text = "sheet_content_edition_unsaved_changes_discard",
                            .onPressed = [&context] { tk::Navigator::of(context).pop(Choice::discard); }}),
             tk::SizedBox({.height = 12}),
             ClassicButton({.text = "sheet_content_edition_unsaved_changes_save",
                            .onPressed = [&context] { tk::Navigator::of(context).pop(Choice::save); }})})));
  }
};

// The editor looks as close as it can to the read view.
tk::editor::Stylesheet editorStylesheet(tk::BuildContext& context, FolderColor folderColor, bool hasSheet) {
  namespace ed = tk::editor;
  const auto spaced = [](double above, double below) { return tk::EdgeInsets::only(0, above, 0, below); };
  // Matches paragraph nodes with no block type or the plain one. A paragraph node that carries
  // another block type is left out, so the 32 below plain text is not applied to it by this rule.
  const auto plain = [](const ed::DocumentNode& node) {
    const auto type = node.blockType();
    return dynamic_cast<const ed::ParagraphNode*>(&node) != nullptr && (!type || *type == ed::block_types::paragraph);
  };
  auto sheet = ed::Stylesheet::defaults().withDocumentPadding(tk::EdgeInsets::fromLTRB(16, 0, 16, kDocumentBottomPadding));
  // Heading levels are shifted by one against the read view: header2 takes the H1 layout's style,
  // header3 the h2 style and header4 the h3 style, while header1 has a title style of its own.
  // Keep the shift when changing a heading, or the editor stops matching what is read.
  sheet.rules = {
      {ed::BlockSelector::all(), {.textStyle = SheetContentReadMarkdownStyles::paragraphTextStyle(context)}},
      {ed::BlockSelector{.where = plain}, {.padding = spaced(0, 32)}},
      {ed::BlockSelector::of(ed::block_types::header1),
       {.textStyle = CustomTextStyles::title({.color = CustomTokens::textModerate(context),
                                              .fontSize = TitleFontSizeHelper::level3_extrabold}),
        .padding = spaced(48, 0)}},
      {ed::BlockSelector::of(ed::block_types::header2),
       {.textStyle = SheetContentH1Layout::textStyle(context), .padding = spaced(0, 16)}},
      {ed::BlockSelector::of(ed::block_types::header3),
       {.textStyle = SheetContentReadMarkdownStyles::h2TextStyle(context, folderColor), .padding = spaced(0, 32)}},
      {ed::BlockSelector::of(ed::block_types::header4),
       {.textStyle = SheetContentReadMarkdownStyles::h3TextStyle(context), .padding = spaced(8, 32)}},
      {ed::BlockSelector::of(ed::node_kinds::listItem),
       {.padding = spaced(0, 14), .bulletSize = 6, .bulletColor = CustomTokens::iconSubtle(context)}},
      {ed::BlockSelector::of(ed::block_types::blockquote),
       {.textStyle = SheetContentBlockquoteLayout::textStyle(context),
        .padding = spaced(0, 32),
        .backgroundColor = tk::Color(0x00000000),
        .borderRadius = 0}},
      {ed::BlockSelector::of(sheet_content_block_types::quote),
       {.textStyle = SheetContentQuoteLayout::quoteTextStyle(context),
        .padding = spaced(0, 32),
        .backgroundColor = tk::Color(0x00000000),
        .borderRadius = 0}},
      {ed::BlockSelector::of(sheet_content_block_types::table), {.padding = spaced(0, 16)}},
      {ed::BlockSelector::of(ed::node_kinds::horizontalRule), {.padding = spaced(0, 0)}},
  };
  // Bold text is highlighted in the folder's colour. Without a sheet there is no folder to take it
  // from, so the general revision highlight is used.
  const auto highlight = hasSheet ? tk::Color(strongHighlightBackground(folderColor))
                                  : CustomTokens::revisionStrongHighlightBackground();
  const auto underline = CustomTokens::layoutSurfaceInvert(context);
  // Colours are worked out beforehand and captured by value, because the function is called later,
  // while text is styled, and must not depend on the build context.
  sheet.inlineStyles = [highlight, underline](const std::set<tk::editor::Attribution>& attributions,
                                              const tk::TextStyle& base) {
    auto style = tk::editor::defaultInlineStyle(attributions, base);
    // Bold means two things here, a heavier weight and the highlight behind the text; both are
    // laid over the default style, so other attributions on the same words keep their effect.
    if (attributions.contains(tk::editor::Attribution::bold())) {
      style.fontWeight = tk::FontWeight::w700;
      style.backgroundColor = highlight;
    }
    if (attributions.contains(tk::editor::Attribution::underline())) style.decorationColor = underline;
    return style;
  };
  sheet.selectionColor = tk::Color(0x290086FF);
  sheet.caretColor = CustomTokens::layoutSurfaceInvert(context);
  return sheet;
}

// The editor's copy, cut and paste over the system clipboard.
using ClipboardOperation = tk::Future<void> (tk::editor::Editor::*)(const tk::Clipboard&);
// Takes the editor weakly, since the menu that starts the operation may outlast it; a missing
// editor or messenger makes the call do nothing. Once locked, the editor and the clipboard live in
// the coroutine's frame, so both stay valid until the awaited operation ends.
tk::Future<void> runWithClipboard(std::weak_ptr<tk::editor::Editor> weakEditor, ClipboardOperation operation) {
  auto editor = weakEditor.lock();
  auto messenger = tk::defaultBinaryMessenger();
  if (!editor || !messenger) co_return;
  const tk::Clipboard clipboard(std::move(messenger));
  co_await ((*editor).*operation)(clipboard);
}

// Owns the controller, the focus node, the scroll position and the keys that the other widgets
// borrow or share. Callbacks that may come late hold a weak pointer to this state, while the
// coroutines keep it alive with retain and test mounted() after a wait.
class ViewState final : public tk::State<SheetContentEditionView> {
 protected:
  // The order matters towards the end: the controller must exist and have loaded before the keys
  // are read from its document and the card's visibility from its sheet. The selection menu's
  // builder also reads the controller, but only when the floating toolbar is shown.
  void initState() override {
    _iosControls = std::make_unique<tk::editor::IosControlsController>(
        [this](tk::BuildContext&, const tk::editor::ToolbarAnchor&) { return selectionMenu(); });
    _scrollListener = _scrollController.addListener([this] { onEditorScroll(); });
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // The weak pointer is locked before mounted() is called: `this` may be touched only once the
    // lock shows that the state still exists. mounted() then rules out a state that is alive but
    // already off the tree.
    auto alive = [weak, this] {
      auto self = weak.lock();
      return self && mounted();
    };
    SheetContentEditionEditorSurface surface{
        .layoutHasComponent = [key = _layoutKey](const std::string& nodeId) -> std::optional<bool> {
          const auto* layout = key.currentState();
          // Nullopt says there is no layout to ask, which is different from false, where a layout
          // exists but has no component for this node.
          if (layout == nullptr) return std::nullopt;
          return layout->hasComponentFor(nodeId);
        },
        .editorFocusNode = _editorFocusNode,
        .openKeyboard = [alive, this](int) {
          if (alive()) _keyboardController.open();
        }};
    // The controller never touches the widget tree through these callbacks once the screen is
    // gone, since each one starts with the alive test. onChanged only rebuilds, whereas onEdited
    // recomputes the keys and rebuilds only if the chapter button has to change.
    _controller = std::make_shared<SheetContentEditionController>(
        context().readShared<ReviewSheetsManager>(), surface,
        SheetContentEditionController::Callbacks{
            .onChanged = [alive, this] {
              if (alive()) setState();
            },
            .onEdited = [alive, this] {
              if (alive()) onEdited();
            },
            .onSaveBanner = [alive, this](bool ok) {
              if (!alive()) return;
              auto& c = context();
              BannerManager::show(c,
                                  tk::tr(c, ok ? "sheet_edition_view_save_success_message"
                                               : "sheet_edition_view_save_error_message"),
                                  ok ? BannerType::success : BannerType::error);
            },
            .onExit = [alive, this] {
              if (alive()) tk::Navigator::of(context()).pop();
            },
            .onResyncKeyboard = [alive, this] {
              if (alive()) resyncKeyboard();
            }});
    // One resolver serves the image components and the prefetch in insertImportedImage, so an
    // address fetched there is available to the block that shows the picture.
    _imageResolver = std::make_shared<SheetContentSheetImageUrlResolver>(context().readShared<ReviewSheetsManager>());
    // Everything below reads what this loads: refreshKeys parses the document and
    // loadDesktopCtaVisibility needs the sheet's id.
    _controller->load();
    _controller->documentOps().viewId = 0;
    refreshKeys();
    loadDesktopCtaVisibility();
  }

  // The scroll listener goes first, so that tearing down the rest cannot call back into
  // onEditorScroll. A coroutine may still hold this object afterwards, hence the mounted() tests
  // before it uses the context or the controller again.
  void dispose() override {
    _scrollController.removeListener(_scrollListener);
    _controller->dispose();
    _editorFocusNode->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // While canLeave() is false a system back is refused and reported with didPop false, which
    // starts attemptBack, the same path as the header's button. A pop that went through needs
    // nothing more.
    tk::WidgetPtr screen = tk::PopScope(
        {.canPop = _controller->canLeave(),
         .onPopInvoked =
             [weak, this](bool didPop) {
               if (auto self = weak.lock(); self && mounted() && !didPop) attemptBack();
             }},
        tk::Scaffold(
            {.backgroundColor = CustomTokens::layoutDeep(context)},
            tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                       {SheetContentEditionHeader({.isSaving = _controller->isSaving(),
                                                   .canUndo = _controller->canUndo(),
                                                   .canRedo = _controller->canRedo(),
                                                   .onBack = [this] { attemptBack(); },
                                                   .onUndo = [this] { _controller->undo(); },
                                                   .onRedo = [this] { _controller->redo(); },
                                                   .onSave = [this] { tk::spawn(_controller->saveSheet(true)); }}),
                        tk::Expanded(editingArea(context)), desktopCta(),
                        // A tap on the toolbar is no tap outside a table: its cell keeps editing.
                        tk::TapRegion({.groupId = SheetContentEditionTable::kTapRegionGroup}, toolbar())})));
    // Nothing can be edited while a new picture uploads. The screen keeps its
    // place in the tree either way, so the editor keeps its state.
    return tk::Stack({screen, _isImportingImage ? tk::WidgetPtr(tk::Positioned::fill(SheetContentEditionImageImportOverlay()))
                                                : tk::WidgetPtr(tk::SizedBox::shrink())});
  }

 private:
  // The title and the editor scroll together in one column, while the chapter button sits beside
  // the scroll view in the stack and so stays in its corner.
  tk::WidgetPtr editingArea(tk::BuildContext& context) {
    const auto& sheet = _controller->sheet();
    std::vector<tk::WidgetPtr> page;
    // An unnamed sheet, or none, gets neither the title nor the gap under it, and the editor is
    // then the page's only child.
    const bool titled = sheet && !sheet->name().empty();
    if (titled) {
      page.push_back(tk::Padding(
          tk::EdgeInsets::fromLTRB(20, 24, 20, 0),
          tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                     {tk::Text(tk::tr(context, "sheet_content_edition_content_title"),
                               CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                       .fontSize = BodyFontSizeHelper::S_medium})),
                      tk::SizedBox({.height = 2}),
                      tk::Text(sheet->name(), CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                                      .fontSize = BodyFontSizeHelper::S_semi_bold}))})));
      page.push_back(tk::SizedBox({.height = 16}));
    }
    // The scope gives the editor the controls made in initState, whose floating toolbar is built
    // by selectionMenu.
    page.push_back(tk::editor::IosControlsScope(*_iosControls, tk::editor::DocumentEditor(editorOptions())));
    return AppPageColumn(tk::Padding(
        tk::EdgeInsets::only(0, 16, 0, 0),
        tk::Stack({tk::keyed(_scrollViewKey,
                             tk::SingleChildScrollView(
                                 {.controller = &_scrollController},
                                 tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch}, std::move(page)))),
                   tk::Positioned({.right = 16, .bottom = 16},
                                  SheetContentChapterNavigationButton(_showChapterNavigation,
                                                                      [this] { openChapterPicker(); }))})));
  }

  // The web-app card, as on the read screen: once a day per sheet until closed.
  tk::WidgetPtr desktopCta() {
    // The empty box holds the card's place in the column, so the toolbar after it keeps its
    // position when the card goes away.
    if (!_showDesktopCta) return tk::SizedBox::shrink();
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    return AppPageColumn(tk::Padding(tk::EdgeInsets::fromLTRB(20, 0, 20, 16),
                                     SheetContentDesktopCtaCard([weak, this] {
                                       if (auto self = weak.lock(); self && mounted()) onDesktopCtaClose();
                                     })));
  }

  // Runs from initState, before the first build, so the field is set without setState. With no
  // sheet or no preferences store the flag keeps its initial false and the card stays hidden.
  void loadDesktopCtaVisibility() {
    const auto& sheet = _controller->sheet();
    auto* preferences = context().maybeRead<tk::PreferencesStore>();
    if (!sheet || preferences == nullptr) return;
    _showDesktopCta = !SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(*preferences, sheet->id());
  }

  void onDesktopCtaClose() {
    const auto& sheet = _controller->sheet();
    if (!sheet) return;
    // Without a store the card still closes, but nothing is remembered and the dismissal lasts
    // only as long as this screen.
    if (auto* preferences = context().maybeRead<tk::PreferencesStore>()) {
      SheetContentDesktopCtaDismissal::dismissForToday(*preferences, sheet->id());
    }
    setState([&] { _showDesktopCta = false; });
  }

  // Made again on each build, from the current sheet, highlight and inset. The focus node and the
  // keyboard controller are passed as raw pointers into this state, so the options must not be
  // kept longer than the state lives.
  tk::editor::DocumentEditorOptions editorOptions() {
    tk::editor::DocumentEditorOptions options;
    options.editor = _controller->editor();
    options.layoutKey = _layoutKey;
    options.focusNode = _editorFocusNode.get();
    options.keyboardController = &_keyboardController;
    // The key and number maps are passed as shared pointers, so refreshKeys can change their
    // contents without handing over new objects. The quote, table and image builders hold the
    // editor weakly, so a component does not prolong its life, but they share the focus node,
    // which therefore stays valid for as long as a component uses it.
    options.componentBuilders = sheetContentEditionComponentBuilders({
        .folderColor = folderColor(),
        .chapterKeys = _chapterKeys,
        .chapterNumbers = _chapterNumbers,
        .sectionKeys = _sectionKeys,
        .highlightedSectionNodeId = _highlightedSectionNodeId,
        .onLongPressSection = [this](const std::string& nodeId) { onLongPressSection(nodeId); },
        .quoteComponent =
            [editor = std::weak_ptr<tk::editor::Editor>(_controller->editor()), focus = _editorFocusNode](
                const std::string& nodeId, const std::string& body, const std::string& author) -> tk::WidgetPtr {
          return SheetContentEditionQuoteComponent(
              {.editor = editor, .editorFocusNode = focus, .nodeId = nodeId, .body = body, .author = author});
        },
        .tableComponent =
            [editor = std::weak_ptr<tk::editor::Editor>(_controller->editor()), focus = _editorFocusNode](
                const std::string& nodeId, const std::vector<std::vector<std::string>>& rows) -> tk::WidgetPtr {
          return SheetContentEditionTable({.editor = editor, .editorFocusNode = focus, .nodeId = nodeId, .rows = rows});
        },
        .imageComponent =
            [editor = std::weak_ptr<tk::editor::Editor>(_controller->editor()), focus = _editorFocusNode,
             resolver = _imageResolver](const std::string& nodeId, const std::string& imageUrl,
                                        const tk::editor::ImageNode::Size& expectedSize) -> tk::WidgetPtr {
          return SheetContentEditionResizableImage(
              {.editor = editor,
               .editorFocusNode = focus,
               .nodeId = nodeId,
               .resolver = resolver,
               .imageReference = SheetContentSheetImageStorage::normalizeImageReferencePath(imageUrl),
               .expectedSize = expectedSize});
        },
    });
    options.contentTapHandlers = sheetContentEditionContentTapDelegates();
    // The presence of a sheet is passed apart from the colour because folderColor() always returns
    // one, even when there is no sheet to highlight for.
    options.stylesheet = editorStylesheet(context(), folderColor(), _controller->sheet().has_value());
    // Replaces only the document padding and keeps the same sides. With a bottom safe area of 34
    // the inset is 34 + 208 = 242, so the padding below the last block grows from 32 to 274 while
    // the style sheet is open.
    if (_sectionStyleSheetInset > 0) {
      options.stylesheet = options.stylesheet.withDocumentPadding(
          tk::EdgeInsets::fromLTRB(16, 0, 16, kDocumentBottomPadding + _sectionStyleSheetInset));
    }
    return options;
  }

  // Built each time the editor shows its floating toolbar: the system edit menu instead.
  tk::WidgetPtr selectionMenu() {
    // Each clipboard action gets its own weak copy of the editor, locked only when the action
    // runs. The controls pointer is borrowed from this state, which owns the object.
    std::weak_ptr<tk::editor::Editor> editor = _controller->editor();
    auto* controls = _iosControls.get();
    return SheetContentEditionIosSelectionMenu(
        {.leaderLink = &controls->toolbarAnchor(),
         .scrollViewKey = _scrollViewKey,
         .copy = [editor] { return runWithClipboard(editor, &tk::editor::Editor::copy); },
         .cut = [editor] { return runWithClipboard(editor, &tk::editor::Editor::cut); },
         .paste = [editor] { return runWithClipboard(editor, &tk::editor::Editor::paste); },
         .selectionNotifier = &_controller->composer().selectionNotifier(),
         .hideToolbar = [controls] { controls->hideToolbar(); }});
  }

  tk::WidgetPtr toolbar() {
    // Listening to _mode lets a change of row rebuild the toolbar alone, without a setState that
    // would rebuild the editor's page. The toolbar reports its own changes by writing to the same
    // notifier.
    return tk::ValueListenableBuilder<SheetContentEditionMode>(
        _mode, [this](tk::BuildContext&, const SheetContentEditionMode& mode) -> tk::WidgetPtr {
          return SheetContentEditionToolbar({.mode = mode,
                                             .onModeChanged = [this](SheetContentEditionMode m) { _mode.setValue(m); },
                                             .editor = _controller->editor(),
                                             .documentOps = &_controller->documentOps(),
                                             .editorFocusNode = _editorFocusNode,
                                             .onInsert = [this] { tk::spawn(onTapInsert()); },
                                             .onSectionStyle = [this] { onEnterSectionStyleToolbarMode(); },
                                             .onCloseKeyboard = [this] { onTapCloseKeyboard(); },
                                             .onRefresh = [this] {
                                               if (mounted()) setState();
                                             }});
        });
  }

  // There is always a colour to draw with: lavanda when no sheet is loaded, mimosa when the
  // sheet's folder has none. A missing folders manager counts as an empty folder list, so
  // getFolder decides what to return for it.
  FolderColor folderColor() {
    const auto& sheet = _controller->sheet();
    if (!sheet) return FolderColor::lavanda;
    auto* folders = context().maybeRead<ReviewSheetFoldersManager>();
    const auto folder = sheet->getFolder(folders != nullptr ? folders->folders() : std::vector<ReviewSheetFolder>{});
    return folder.colorInfo().value_or(FolderColor::mimosa);
  }

  void attemptBack() {
    auto& c = context();
    // The dialog is passed as a function returning a future, so the controller decides when to put
    // the question and can wait for the answer before leaving.
    tk::spawn(_controller->attemptBack([&c]() -> tk::Future<Choice> {
      const auto choice = co_await tk::showDialog<Choice>(
          c, {.builder = [](tk::BuildContext&) { return tk::WidgetPtr(UnsavedChangesDialog()); }});
      // A dialog closed without a button gives an empty result. It becomes dismiss and not
      // discard, so a tap outside is not taken as consent to lose the changes.
      co_return choice.value_or(Choice::dismiss);
    }));
  }

  void onEdited() {
    refreshKeys();
  }

  // Chapter keys and numbers follow the document: a chapter keeps its key
  // across edits, and the maps stay the same objects so the editor keeps its
  // components. A change in the number of chapters updates the button.
  void refreshKeys() {
    const auto& document = _controller->document();
    const auto chapters = sheetContentEditionParseChapters(document);
    std::set<std::string> chapterIds;
    for (const auto& chapter : chapters) chapterIds.insert(chapter.nodeId);
    // Only keys of chapters that are gone are erased, and try_emplace below leaves existing
    // entries untouched, so a surviving chapter keeps the very key its component was built with.
    std::erase_if(*_chapterKeys, [&](const auto& entry) { return !chapterIds.contains(entry.first); });
    for (const auto& id : chapterIds) _chapterKeys->try_emplace(id);
    // Numbers are positions and shift with any insertion, so they are all made again. With
    // chapters A and B numbered 1 and 2, a new X between them gives A 1, X 2 and B 3, while A and
    // B keep their keys.
    _chapterNumbers->clear();
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      _chapterNumbers->emplace(chapters[i].nodeId, static_cast<int>(i) + 1);
    }
    refreshSectionKeys();
    // The comparison must come before _chapters is overwritten on the next line. An edit that
    // leaves the count alone, such as a changed title, ends here without touching the button.
    const bool countChanged = chapters.size() != _chapters.size();
    _chapters = chapters;
    if (!countChanged || !mounted()) return;
    // Fewer than two chapters always hide the button, and enough chapters with enough scrolling
    // show it. Between the two the present value stays: an edit near the top does not hide a
    // button already shown, and the next scroll decides.
    bool show = _showChapterNavigation;
    if (_chapters.size() < 2) {
      show = false;
    } else if (scrollOffset() >= kSheetContentEditionChapterButtonOffset) {
      show = true;
    }
    if (show != _showChapterNavigation) setState([&] { _showChapterNavigation = show; });
  }

  // Updates the map in place, because the component builders hold the same object and
  // scrollSectionStyleTargetIntoView looks up its target there.
  void refreshSectionKeys() { sheetContentEditionRefreshSectionKeys(_controller->document(), *_sectionKeys); }

  // Zero stands in while no scroll view is attached, so an edit at that time counts as being at
  // the top.
  double scrollOffset() const { return _scrollController.hasClients() ? _scrollController.offset() : 0; }

  // Called on each change of the scroll position, so it rebuilds only when the answer flips; a
  // setState per step would rebuild the whole screen during scrolling.
  void onEditorScroll() {
    if (!_scrollController.hasClients()) return;
    const bool show = sheetContentEditionShowsChapterNavigation(_chapters.size(), scrollOffset());
    if (show != _showChapterNavigation) setState([&] { _showChapterNavigation = show; });
  }

  void openChapterPicker() {
    const auto chapters = sheetContentEditionParseChapters(_controller->document());
    // The document is parsed afresh above, so this tests its present state. A picker needs a sheet
    // and at least two chapters, the same minimum as the button.
    if (!_controller->sheet() || chapters.size() < 2) return;
    _editorFocusNode->unfocus();
    clearSectionHighlight();
    std::vector<SheetContentChapter> items;
    for (const auto& chapter : chapters) {
      items.push_back({chapter.title.empty() ? tk::tr(context(), "sheet_content_fromscratch_placeholder") : chapter.title,
                       ""});
    }
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // The picker reports an index into the list as it was when opened. scrollToChapter parses the
    // document again and checks the range, since the choice may come after a change.
    tk::spawn(showSheetContentChapterPickerBottomSheet(context(), std::move(items), folderColor(),
                                                       [weak, this](std::size_t index) {
                                                         if (auto self = weak.lock(); self && mounted()) {
                                                           scrollToChapter(index);
                                                         }
                                                       }));
  }

  void scrollToChapter(std::size_t index) {
    const auto chapters = sheetContentEditionParseChapters(_controller->document());
    // An index past the end is ignored, for instance when the list had three chapters and the
    // document now has two, so index 2 no longer exists.
    if (index >= chapters.size()) return;
    _editorFocusNode->unfocus();
    clearSectionHighlight();
    const auto it = _chapterKeys->find(chapters[index].nodeId);
    if (it == _chapterKeys->end()) return;
    // The key is copied out of the map, since a refresh before the next frame could erase the
    // entry.
    const auto key = it->second;
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // Unfocusing and clearing the highlight both change the layout, so the scroll waits for the
    // next frame and measures the settled page. If the chapter has no component by then, its key
    // has no context and nothing scrolls.
    sheetContentEditionAfterNextFrame([weak, this, key] {
      auto self = weak.lock();
      if (!self || !mounted()) return;
      if (auto* target = key.currentContext()) {
        tk::spawn(tk::Scrollable::ensureVisible(*target, {.alignment = 0.05,
                                                          .duration = std::chrono::milliseconds(350),
                                                          .curve = tk::Curves::easeOutCubic}));
      }
    });
  }

  void onLongPressSection(const std::string& nodeId) {
    const auto node = _controller->document().nodeById(nodeId);
    // Only text blocks can be styled. A missing node gives a null pointer, for which the cast is
    // null too, so a stale id is also turned away here.
    if (dynamic_cast<const tk::editor::TextNode*>(node.get()) == nullptr) return;
    // False leaves the editor's selection and focus alone, unlike the toolbar's way in, which
    // clears them.
    startSectionStyling(nodeId, false);
  }

  void onEnterSectionStyleToolbarMode() {
    const auto& selection = _controller->composer().selection();
    if (!selection) return;
    // For a selection across several blocks the extent, the end that moves, names the block to
    // style.
    const auto node = _controller->document().nodeById(selection->extent.nodeId);
    if (dynamic_cast<const tk::editor::TextNode*>(node.get()) == nullptr) return;
    // The id is taken from the node and not from `selection`, which refers to the composer's own
    // value and is cleared inside startSectionStyling.
    startSectionStyling(node->id(), true);
  }

  void startSectionStyling(const std::string& nodeId, bool clearSelection) {
    auto& ops = _controller->documentOps();
    // The target is stored before the selection is cleared below: openSectionStyleBottomSheet
    // reads it from the operations first and would otherwise have no selection to fall back on.
    ops.sectionStyleTargetNodeId = nodeId;
    ops.selectNodeForSectionStyle(nodeId);
    setState([&] { _highlightedSectionNodeId = nodeId; });
    if (clearSelection) {
      // Without a selection the keyboard has nothing to type into: it goes
      // before the block is placed above the sheet.
      sheetContentEditionClearEditorSelection(*_controller->editor());
      _editorFocusNode->unfocus();
    }
    tk::spawn(openSectionStyleBottomSheet());
  }

  // While the sheet is open the document gets room at its bottom, so the
  // target can be scrolled above the sheet.
  double estimatedSectionStyleBottomSheetHeight() {
    // The safe-area inset plus the fixed content height, for example 34 + 208 = 242. Both the
    // extra document padding and the scroll alignment use it, so the room made and the place aimed
    // at agree.
    return tk::MediaQuery::viewPaddingOf(context()).bottom + kSectionStyleSheetContentHeight;
  }

  // Makes room under the document, waits until that room is laid out and the keyboard is down,
  // scrolls the block up, then shows the sheet and puts everything back when it closes. Scrolling
  // earlier would stop short, because a block near the end has nothing below it to scroll into.
  tk::Future<void> openSectionStyleBottomSheet() {
    auto self = retain(this);
    auto& ops = _controller->documentOps();
    std::optional<std::string> target = ops.sectionStyleTargetNodeId;
    if (!target) {
      if (const auto& selection = _controller->composer().selection()) target = selection->extent.nodeId;
    }
    // With no stored target and no selection there is nothing to style. The padding has not been
    // changed yet, so giving the focus back is all the undoing needed.
    if (!target) {
      _editorFocusNode->requestFocus();
      co_return;
    }
    // Keys are brought up to date before the rebuild, so the target's component can be built with
    // the key that the later scroll looks up.
    refreshSectionKeys();
    setState([&] { _sectionStyleSheetInset = estimatedSectionStyleBottomSheetHeight(); });
    co_await tk::delay(std::chrono::milliseconds(0));
    if (!mounted()) co_return;
    // The wait lets the frame with the larger bottom padding finish, so the scroll below works
    // with the new extent.
    co_await tk::WidgetsBinding::instance().scheduler().endOfFrame();
    if (!mounted()) co_return;
    if (tk::MediaQuery::viewInsetsOf(context()).bottom > 0) {
      // The keyboard goes down first; the sheet opens once it has.
      co_await tk::delay(std::chrono::milliseconds(150));
      if (!mounted()) co_return;
      co_await tk::WidgetsBinding::instance().scheduler().endOfFrame();
      if (!mounted()) co_return;
    }
    co_await scrollSectionStyleTargetIntoView(*target);
    if (!mounted()) co_return;
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // Shares the controller's life: the sheet may outlast the screen.
    std::shared_ptr<SheetContentEditionDocumentOps> sharedOps(_controller, &ops);
    // Resumes only when the sheet is closed. Until then the highlight and the extra room stay, and
    // the sheet's callback rebuilds the screen to show what it changed.
    co_await showSheetContentEditionSectionStyleBottomSheet(context(), std::move(sharedOps), [weak, this] {
      if (auto alive = weak.lock(); alive && mounted()) setState();
    });
    if (!mounted()) co_return;
    // The target goes first, so that the rebuilds which follow already see a screen without one.
    // The focus returns last, after the room for the sheet has been given up.
    _controller->documentOps().clearSectionStyleTarget();
    clearSectionHighlight();
    setState([&] { _sectionStyleSheetInset = 0; });
    _editorFocusNode->requestFocus();
  }

  // The block goes high enough to stay above the sheet, through its section
  // key (the block may have been made again by a style change meanwhile).
  tk::Future<void> scrollSectionStyleTargetIntoView(std::string nodeId) {
    // The node id parameter is a value because a coroutine goes on after its caller's argument may
    // be gone; retain does the same for this state.
    auto self = retain(this);
    co_await tk::delay(std::chrono::milliseconds(0));
    if (!mounted()) co_return;
    const auto it = _sectionKeys->find(nodeId);
    // The context is looked up after the wait and used at once, so it belongs to the block as it
    // is now. A target without a key or a built component is skipped, and the sheet still opens.
    auto* target = it != _sectionKeys->end() ? it->second.currentContext() : nullptr;
    if (target == nullptr) co_return;
    // The alignment depends on both heights, because the same sheet covers a larger share of a
    // small screen and the block has to stop higher there.
    const double alignment = sheetContentEditionSectionScrollAlignment(estimatedSectionStyleBottomSheetHeight(),
                                                                       tk::MediaQuery::sizeOf(context()).height);
    co_await tk::Scrollable::ensureVisible(
        *target, {.alignment = alignment, .duration = std::chrono::milliseconds(280), .curve = tk::Curves::easeOutCubic});
  }

  void clearSectionHighlight() {
    // Returning early avoids a rebuild when nothing is highlighted, so callers can use this
    // without checking first.
    if (!_highlightedSectionNodeId) return;
    setState([&] { _highlightedSectionNodeId.reset(); });
  }

  // Remembers where to insert, lowers the keyboard, and leaves the chosen insertion to the menu's
  // callbacks. Once the menu has closed, either the editor gets the keyboard back or a picture
  // import takes over the cleaning up.
  tk::Future<void> onTapInsert() {
    auto self = retain(this);
    if (!_controller->sheet()) co_return;
    auto& ops = _controller->documentOps();
    // The selection is captured before the focus goes, since the menu's choices are applied after
    // the editor has lost it and still need the place.
    ops.captureSelectionForInsert();
    _editorFocusNode->unfocus();
    _mode.setValue(SheetContentEditionMode::classic);
    co_await tk::delay(std::chrono::milliseconds(0));
    if (!mounted()) co_return;
    // Captured by reference below, which works because this frame waits for the menu to close
    // before it reads the flag.
    bool quoteChosen = false;
    // Shared and not a plain local: the import callbacks may run long after this coroutine has
    // ended, and they still write to it.
    auto pictureFlow = std::make_shared<bool>(false);
    co_await showSheetContentEditionInsertBottomSheet(
        context(), {.onTextType =
                        [this, &quoteChosen](SheetContentEditionTextType type) {
                          quoteChosen = type == SheetContentEditionTextType::quote;
                          if (mounted()) _controller->documentOps().applyTypingBlockType(type);
                        },
                    .onSeparator = [this] {
                      if (mounted()) _controller->documentOps().insertHorizontalRule();
                    },
                    .onTable = [this] {
                      if (mounted()) _controller->documentOps().insertTable();
                    },
                    .image = imageImportCallbacks(pictureFlow),
                    .screenShown = [weak = std::weak_ptr<tk::StateBase>(weak_from_this()), this] {
                      auto alive = weak.lock();
                      return alive && mounted();
                    }});
    if (!mounted()) co_return;
    setState();
    // A picture import runs on after the menu: it keeps the insert place and the keyboard down.
    if (*pictureFlow) co_return;
    // Only flows without a picture get here. Dropping the stored place keeps a later insertion
    // from landing at an old one.
    _controller->documentOps().clearPreservedInsertSelection();
    // A quote is left out because its text is typed in fields of its own, and a resync would bring
    // the keyboard back to the editor.
    if (!quoteChosen) resyncKeyboard();
  }

  // Carries a picture import past the end of onTapInsert, from the start of the flow through
  // cancellation or upload to the insertion. The callbacks may arrive after the screen is gone, so
  // they test alive() before using the state.
  SheetContentEditionImageImportCallbacks imageImportCallbacks(std::shared_ptr<bool> pictureFlow) {
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    auto alive = [weak, this] {
      auto self = weak.lock();
      return self && mounted();
    };
    // The flag is set before the alive test, because onTapInsert reads it to know that the stored
    // insert place and the keyboard are no longer its concern.
    return {.onFlowStarted =
                [alive, pictureFlow, this] {
                  *pictureFlow = true;
                  if (!alive()) return;
                  _editorFocusNode->unfocus();
                  _mode.setValue(SheetContentEditionMode::classic);
                },
            .onCancelled =
                [alive, this] {
                  if (!alive()) return;
                  // onTapInsert returned without cleaning up once the flow had started, so a
                  // cancelled import clears the stored place and gives the focus back here.
                  _controller->documentOps().clearPreservedInsertSelection();
                  _editorFocusNode->requestFocus();
                },
            .onImportStarted =
                [alive, this] {
                  if (!alive()) return;
                  _editorFocusNode->unfocus();
                  _mode.setValue(SheetContentEditionMode::classic);
                  // Puts the overlay over the whole screen, which blocks editing until
                  // onImportFinished takes it away.
                  setState([&] { _isImportingImage = true; });
                },
            .onImageReady =
                [alive, this](const std::string& path, const SheetContentImageExpectedSize& size) {
                  // The path and the size are captured by value for the next frame, when the
                  // arguments may no longer exist, and the screen is tested again at that point.
                  sheetContentEditionAfterNextFrame([alive, this, path, size] {
                    if (alive()) tk::spawn(insertImportedImage(path, size));
                  });
                },
            .onImportFinished =
                [alive, this] {
                  if (alive()) setState([&] { _isImportingImage = false; });
                }};
  }

  // The insertion's keyboard resync gives the editor the focus; once the
  // picture's address is signed (the block has its height) the editor gives it
  // up, so the keyboard does not come up over the new picture.
  tk::Future<void> insertImportedImage(std::string path, SheetContentImageExpectedSize size) {
    // The callback that spawned this has returned by the time the prefetch ends, so the coroutine
    // itself keeps the state alive.
    auto self = retain(this);
    _controller->documentOps().insertImage(path, {size.width, size.height});
    setState();
    // The block is already in the document during this wait. Only the display of its picture
    // depends on the result, not the insertion.
    co_await _imageResolver->prefetchPaths({path});
    if (!mounted()) co_return;
    // A caret placement on a block the insertion made runs after the next frame.
    co_await tk::WidgetsBinding::instance().scheduler().endOfFrame();
    if (!mounted()) co_return;
    // Rebuilds so that the image component can use what the resolver has fetched meanwhile.
    setState();
    _editorFocusNode->unfocus();
    _mode.setValue(SheetContentEditionMode::classic);
  }

  // Ends the whole editing session and not just the keyboard: cell editing, the selection, the
  // section target and its highlight all go, and the toolbar returns to its classic row.
  void onTapCloseKeyboard() {
    sheetContentEditionExitTableEditing(_editorFocusNode);
    sheetContentEditionClearEditorSelection(*_controller->editor());
    _mode.setValue(SheetContentEditionMode::classic);
    _controller->documentOps().clearSectionStyleTarget();
    clearSectionHighlight();
  }

  // Works after the next layout, so that a block just inserted or rebuilt has its component before
  // the keyboard is attached to it. It passes on the view id set in initState.
  void resyncKeyboard() {
    const auto& ops = _controller->documentOps();
    sheetContentEditionResyncEditorImeAfterLayout(_controller->editor(), surfaceForResync(), ops.viewId);
  }

  // The same surface as the one given to the controller in initState; a change to one belongs in
  // the other. Its keyboard callback may run after the screen has gone, so it holds the state
  // weakly, while the focus node is shared.
  SheetContentEditionEditorSurface surfaceForResync() {
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    return {.layoutHasComponent = [key = _layoutKey](const std::string& nodeId) -> std::optional<bool> {
              const auto* layout = key.currentState();
              if (layout == nullptr) return std::nullopt;
              return layout->hasComponentFor(nodeId);
            },
            .editorFocusNode = _editorFocusNode,
            .openKeyboard = [weak, this](int) {
              if (auto self = weak.lock(); self && mounted()) _keyboardController.open();
            }};
  }

  // Shared because the section style sheet holds the operations through a pointer that keeps this
  // controller alive, even when the screen closes first.
  std::shared_ptr<SheetContentEditionController> _controller;
  // Shared with the quote, table and image components and with the keyboard surface, which may use
  // it after a rebuild or a wait.
  std::shared_ptr<tk::FocusNode> _editorFocusNode = std::make_shared<tk::FocusNode>("sheetContentEditionEditor");
  tk::editor::SoftwareKeyboardController _keyboardController;
  // Lets the keyboard surfaces ask the editor's layout whether a node already has a component.
  tk::GlobalKey<tk::editor::DocumentLayout> _layoutKey;
  // Set on the scroll view and also given to the selection menu, so that the menu can find the
  // area the text scrolls in.
  tk::GlobalKey<> _scrollViewKey;
  std::unique_ptr<tk::editor::IosControlsController> _iosControls;
  tk::ScrollController _scrollController;
  tk::ChangeNotifier::ListenerId _scrollListener = 0;
  tk::ValueNotifier<SheetContentEditionMode> _mode{SheetContentEditionMode::classic};
  // Chapter node ids to their component keys. The pointer must stay the same for the life of the
  // screen, so change the map's contents and never replace the map.
  std::shared_ptr<std::map<std::string, tk::GlobalKey<>>> _chapterKeys =
      std::make_shared<std::map<std::string, tk::GlobalKey<>>>();
  // Chapter node ids to their numbers, counted from 1 in document order.
  std::shared_ptr<std::map<std::string, int>> _chapterNumbers = std::make_shared<std::map<std::string, int>>();
  std::shared_ptr<std::map<std::string, tk::GlobalKey<>>> _sectionKeys =
      std::make_shared<std::map<std::string, tk::GlobalKey<>>>();
  // The chapters found by the last refreshKeys. The scroll listener uses their count, so it need
  // not parse the document on each step.
  std::vector<SheetContentEditionChapter> _chapters;
  bool _showDesktopCta = false;
  std::optional<std::string> _highlightedSectionNodeId;
  // Extra bottom room while the section style sheet is open; zero means that the normal padding
  // applies.
  double _sectionStyleSheetInset = 0;
  bool _showChapterNavigation = false;
  std::shared_ptr<SheetContentSheetImageUrlResolver> _imageResolver;
  // True from onImportStarted until onImportFinished; the overlay is drawn from it.
  bool _isImportingImage = false;
};

}  // namespace sheet_content_edition_view_detail

std::shared_ptr<tk::StateBase> SheetContentEditionView::createState() const {
  return std::make_shared<sheet_content_edition_view_detail::ViewState>();
}

}  // namespace quorvel
