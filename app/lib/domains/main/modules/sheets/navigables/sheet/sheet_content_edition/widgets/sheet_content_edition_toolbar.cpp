/*
 * Builds one of two button rows from the mode given in the options, and listens to the editor's
 * selection to find out when that mode should change. A selection change goes through
 * sheetContentEditionToolbarModeUpdate, whose answer either calls onModeChanged or rebuilds the
 * row in place. The state keeps no copy of the mode, so the row changes once the parent passes new
 * options. What it does keep is one listener id, which has to be released on the same editor it
 * was registered with.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_toolbar.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_document_ops.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_toolbar_mode.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace sheet_content_edition_toolbar_detail {

// Wraps a tinted icon in a labelled button. The haptic runs even when onTap is empty, so a missing
// callback still gives the tap a physical response.
tk::WidgetPtr iconButton(const std::string& icon, tk::Color tint, std::string label, tk::VoidCallback onTap) {
  return tk::Semantics({.label = std::move(label), .button = true},
                       tk::GestureDetector({.onTap = [onTap] {
                                              tk::HapticFeedback::lightImpact();
                                              if (onTap) onTap();
                                            }},
                                           tk::SvgPicture::asset(icon, {.width = 24, .height = 24, .color = tint})));
}

// Ties the selection listener to the life of the widget: registered at init, moved when the editor
// changes, removed at dispose. Between these steps _listener belongs to the current widget's
// editor.
class ToolbarState final : public tk::State<SheetContentEditionToolbar> {
 protected:
  void initState() override { listen(); }
  void didUpdateWidget(const SheetContentEditionToolbar& old) override {
    // The id means something only to the old editor's notifier, so it is removed there before
    // listen() overwrites it. With the same editor the registration stays as it is.
    if (old.options().editor != widget().options().editor) {
      unlisten(old.options().editor);
      listen();
    }
  }
  void dispose() override { unlisten(widget().options().editor); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
    // stylingWords is the one mode that gets the word row; other values fall back to the classic
    // one.
    std::vector<tk::WidgetPtr> row = o.mode == SheetContentEditionMode::stylingWords ? wordButtons(context)
                                                                                     : classicButtons(context);
    return tk::Box({.color = CustomTokens::layoutNormal(context),
                    .shadows = {tk::BoxShadow{.color = dark ? tk::Color(0xCC000000) : CustomTokens::shadowIntense(context),
                                              .blurRadius = 20}}},
                   tk::SafeArea({.top = false},
                                tk::Padding(tk::EdgeInsets::symmetric(24, 12),
                                            tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center},
                                                    std::move(row)))));
  }

 private:
  void listen() {
    if (const auto& editor = widget().options().editor) {
      _listener = editor->composer().selectionNotifier().addListener([this] { onSelectionChanged(); });
    }
  }
  // Takes the editor as a parameter because on an update the listener sits on the previous
  // widget's editor, not on the current one. A null editor or an empty id removes nothing, and the
  // id is cleared in either case.
  void unlisten(const std::shared_ptr<tk::editor::Editor>& editor) {
    if (editor && _listener) editor->composer().selectionNotifier().removeListener(*_listener);
    _listener.reset();
  }

  // Runs from a listener that listen() adds for a non-null editor, which is why o.editor is used
  // here without a check.
  void onSelectionChanged() {
    if (!mounted()) return;
    const auto& o = widget().options();
    // Without document operations the text counts as a paragraph.
    const auto type = o.documentOps ? o.documentOps->getCurrentTextType() : SheetContentEditionTextType::paragraph;
    const auto update = sheetContentEditionToolbarModeUpdate(o.mode, o.editor->composer().selection(), type);
    // A switch wins over a rebuild. If a switch is wanted but onModeChanged is empty, control
    // falls to the rebuild test, so the row can still refresh in its present mode.
    if (update.switchTo && o.onModeChanged) {
      o.onModeChanged(*update.switchTo);
    } else if (update.rebuild) {
      setState();
    }
  }

  std::vector<tk::WidgetPtr> classicButtons(tk::BuildContext& context) {
    const auto& o = widget().options();
    // The closures below take copies of the focus node and callbacks. Capturing o instead would
    // leave them with a reference into a widget that a later update may have replaced.
    auto focus = o.editorFocusNode;
    auto onSectionStyle = o.onSectionStyle;
    auto onInsert = o.onInsert;
    return {
        iconButton(CustomImages::iconTextStyle(), CustomTokens::iconNormal(context), "sheet_content_edition_text_style",
                   [focus, onSectionStyle] {
                     // Focus is requested before the style callback, so that the callback starts
                     // after the editor has been asked to take focus back. An editor that already
                     // has it is left alone.
                     if (focus && !focus->hasFocus()) focus->requestFocus();
                     if (onSectionStyle) onSectionStyle();
                   }),
        tk::SizedBox({.width = 16}),
        tk::Expanded(tk::GestureDetector(
            {.onTap =
                 [onInsert] {
                   tk::HapticFeedback::lightImpact();
                   if (onInsert) onInsert();
                 }},
            tk::Box({.height = 36,
                     .padding = tk::EdgeInsets::symmetric(10, 6),
                     .color = CustomTokens::layoutDeep(context),
                     .borderRadius = tk::BorderRadius::circular(8)},
                    tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center},
                            {tk::SvgPicture::asset(CustomImages::iconPlus(),
                                                   {.width = 16, .height = 16, .color = CustomTokens::textLow(context)}),
                             tk::SizedBox({.width = 8}),
                             // A long label shrinks to the button, not past it.
                             tk::Flexible({},
                                          tk::Text(tk::tr(context, "sheet_content_edition_insert_button"),
                                                   CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                                           .fontSize = BodyFontSizeHelper::M_bold}),
                                                   {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis}))})))),
        tk::SizedBox({.width = 16}),
        iconButton(CustomImages::iconKeyboard(), CustomTokens::iconNormal(context), "sheet_content_edition_close_keyboard",
                   o.onCloseKeyboard),
    };
  }

  // A toggle that works in two stages: touch down captures the selection, then the completed tap
  // applies the style. Swapping or merging the stages would apply the toggle to whatever selection
  // is left after the tap.
  tk::WidgetPtr styleButton(tk::BuildContext& context, const std::string& icon, std::string label, bool marked,
                            tk::Color fill, tk::Color border, std::function<void()> toggle) {
    // A borrowed pointer: the tap closures hold it after build returns, so the document operations
    // must outlive this button.
    auto* ops = widget().options().documentOps;
    auto refresh = widget().options().onRefresh;
    // The toggle and the refresh run outside code, which may lead to this state being removed. The
    // tap handler therefore locks the weak pointer before it touches any member.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    return tk::Semantics(
        {.label = std::move(label), .button = true},
        tk::GestureDetector(
            {// The finger's touch keeps the words before the tap may collapse them.
             .onTapDown = [ops](const tk::TapDownDetails&) {
               if (ops) ops->captureSelectionForWordStyling();
             },
             .onTap =
                 [weak, this, toggle, refresh] {
                   tk::HapticFeedback::lightImpact();
                   toggle();
                   if (refresh) refresh();
                   // The lock comes first, because mounted() is itself a call on this state. The
                   // rebuild then reads the attributions again, so the button's mark follows the
                   // toggle.
                   if (auto self = weak.lock(); self && mounted()) setState();
                 }},
            tk::Box({.width = 40,
                     .height = 40,
                     .color = marked ? std::optional<tk::Color>(fill) : std::nullopt,
                     .border = marked ? std::optional<tk::Border>(tk::Border::all(border)) : std::nullopt,
                     .borderRadius = tk::BorderRadius::circular(4),
                     .alignment = tk::Alignment::center()},
                    tk::SvgPicture::asset(icon, {.width = 20,
                                                 .height = 20,
                                                 .color = marked ? CustomTokens::layoutSurfaceInvert(context)
                                                                 : CustomTokens::iconNormal(context)}))));
  }

  // The marks are read from the selection at build time and not stored, so they stay current only
  // through rebuilds, by a selection change or a tap. Null document operations give two unmarked
  // buttons whose toggles do nothing.
  std::vector<tk::WidgetPtr> wordButtons(tk::BuildContext& context) {
    const auto& o = widget().options();
    auto* ops = o.documentOps;
    const bool bold = ops != nullptr && ops->doesSelectionHaveAttributions({tk::editor::Attribution::bold()});
    const bool underline = ops != nullptr && ops->doesSelectionHaveAttributions({tk::editor::Attribution::underline()});
    return {
        styleButton(context, CustomImages::iconEmphasize(), "sheet_content_edition_bold", bold,
                    CustomTokens::acquiredTag(context), CustomTokens::sheetWordEmphasizeToolbarActiveBorder(context),
                    [ops] {
                      if (ops) ops->toggleBold();
                    }),
        tk::SizedBox({.width = 4}),
        styleButton(context, CustomImages::iconUnderline(), "sheet_content_edition_underline", underline,
                    CustomTokens::layoutSurfaceNormal(context), CustomTokens::borderLower(context),
                    [ops] {
                      if (ops) ops->toggleUnderline();
                    }),
        tk::Spacer(),
        tk::Box({.width = 1, .height = 32, .color = CustomTokens::borderLow(context)}),
        tk::SizedBox({.width = 16}),
        iconButton(CustomImages::iconKeyboard(), CustomTokens::iconNormal(context), "sheet_content_edition_close_keyboard",
                   o.onCloseKeyboard),
    };
  }

  // Empty while there is no editor to listen to.
  std::optional<tk::ChangeNotifier::ListenerId> _listener;
};

}  // namespace sheet_content_edition_toolbar_detail

std::shared_ptr<tk::StateBase> SheetContentEditionToolbar::createState() const {
  return std::make_shared<sheet_content_edition_toolbar_detail::ToolbarState>();
}

}  // namespace quorvel
