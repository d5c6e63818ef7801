/*
 * Shows the kinds a text block can be turned into as two rows of buttons and converts the block on
 * a tap. The opening function puts the widget in a modal route; its state reads the current kind
 * once, before the first build, and derives every mark from it. Both rows send their taps through
 * one handler, which converts, notifies the caller and then pops the route. The marks are not
 * refreshed after a choice, because the sheet closes with it.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_bottom_sheet.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_document_ops.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_chapter_preview.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_option_button.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace sheet_content_edition_section_style_detail {

using Type = SheetContentEditionTextType;

// One button of a row. `choice` is the kind a tap converts to, which can differ from the kind that
// made `selected` true, as one button may stand for several kinds.
struct Option {
  bool selected;
  Type choice;
  tk::WidgetPtr label;
  std::optional<std::string> icon;
};

tk::WidgetPtr label(tk::BuildContext& context, const char* key, tk::TextStyle style) {
  return tk::Text(tk::tr(context, key), std::move(style), {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis});
}

tk::WidgetPtr titlePreview(tk::BuildContext& context) {
  // copyWith() replaces the font size given to title(), so the preview is drawn at 17; the colour
  // and the line height come from the first call.
  auto style = CustomTextStyles::title({.color = tk::Color(0xFF9C7EE0),
                                        .fontSize = TitleFontSizeHelper::level2_extrabold,
                                        .lineHeight = 0.8})
                   .copyWith({.fontFamily = std::string(CustomTextStyles::kFuzzyBubbles),
                              .fontSize = 17,
                              .fontWeight = tk::FontWeight::w700});
  return label(context, "sheet_content_edition_insert_h2_label", style);
}

tk::WidgetPtr subtitlePreview(tk::BuildContext& context) {
  auto style = CustomTextStyles::title({.color = CustomTokens::textModerate(context),
                                        .fontSize = TitleFontSizeHelper::level5_extrabold,
                                        .lineHeight = 1.2})
                   .copyWith({.fontSize = 10, .fontWeight = tk::FontWeight::w800});
  return label(context, "sheet_content_edition_insert_h3_label", style);
}

// Quotes and header1 have no button of their own, so they mark the body button. Tapping it turns
// them into a plain paragraph.
bool isBody(Type t) { return t == Type::paragraph || t == Type::blockquote || t == Type::quote || t == Type::header1; }
// An ordered item also marks the bullet list button, and a tap on that button makes it an
// unordered one.
bool isList(Type t) { return t == Type::unorderedListItem || t == Type::orderedListItem; }

// One rounded group: 16 on the outer corners, 4 between options.
tk::WidgetPtr row(std::vector<Option> options, const std::function<void(Type)>& onSelect) {
  const auto outer = tk::Radius::circular(16);
  const auto inner = tk::Radius::circular(4);
  std::vector<tk::WidgetPtr> children;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // A lone option is both first and last and would get the outer radius on both sides. With four
    // options, the second and third get the inner radius on all corners.
    const bool first = i == 0;
    const bool last = i + 1 == options.size();
    const auto left = first ? outer : inner;
    const auto right = last ? outer : inner;
    if (!first) children.push_back(tk::SizedBox({.width = 2}));
    // The tap handler takes its own copies of `choice` and `onSelect`: the loop variable and the
    // function passed by reference are both gone by the time of a tap.
    const auto choice = options[i].choice;
    children.push_back(tk::Expanded(SheetContentEditionSectionStyleBottomSheetOptionButton(
        {.selected = options[i].selected,
         .borderRadius = tk::BorderRadius::only(left, right, left, right),
         .onTap = [onSelect, choice] { onSelect(choice); },
         .label = std::move(options[i].label),
         .icon = std::move(options[i].icon)})));
  }
  return tk::Row({}, std::move(children));
}

class SheetState final : public tk::State<SheetContentEditionSectionStyleBottomSheet> {
 protected:
  void initState() override { _currentType = widget().documentOps().getCurrentTextType(); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    // The two rows are marked independently. A header2 block marks the chapter button above and
    // the text block button below, while a list item marks nothing in the upper row.
    const auto current = _currentType;
    auto select = [this](Type type) { onTypeSelected(type); };
    const auto blockLabel = [&](const char* key) {
      return label(context, key,
                   CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_regular}));
    };
    auto headings = row({{current == Type::header2, Type::header2, SheetContentEditionInsertChapterPreview(), std::nullopt},
                         {current == Type::header3, Type::header3, titlePreview(context), std::nullopt},
                         {current == Type::header4, Type::header4, subtitlePreview(context), std::nullopt},
                         {isBody(current), Type::paragraph,
                          label(context, "sheet_content_edition_style_body",
                                CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                        .fontSize = BodyFontSizeHelper::S_medium})),
                          std::nullopt}},
                        select);
    // The first button is marked for every kind that is not a list, headings included, yet it
    // converts to a paragraph; tapping it on a heading therefore removes the heading.
    auto blocks = row({{!isList(current), Type::paragraph, blockLabel("sheet_content_edition_style_text_block"),
                        CustomImages::iconAlignLeft()},
                       {isList(current), Type::unorderedListItem, blockLabel("sheet_content_edition_style_bullet_list"),
                        CustomImages::iconList()}},
                      select);
    return SheetContentEditionCraftBottomSheet(
        "sheet_content_edition_section_style_title", [&context] { tk::Navigator::of(context).pop(); },
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                   {std::move(headings), tk::SizedBox({.height = 12}), std::move(blocks)}));
  }

 private:
  // A choice of the kind already marked converts all the same.
  void onTypeSelected(Type type) {
    // The conversion comes first so that `onChanged` already sees the new kind of the block.
    widget().documentOps().convertSelectionTo(type);
    if (const auto& changed = widget().onChanged()) changed();
    // The callback may have taken the sheet down itself, so the context is used for the pop only
    // while the state is still mounted.
    if (mounted()) tk::Navigator::of(context()).pop();
  }

  Type _currentType = Type::paragraph;
};

}  // namespace sheet_content_edition_section_style_detail

std::shared_ptr<tk::StateBase> SheetContentEditionSectionStyleBottomSheet::createState() const {
  return std::make_shared<sheet_content_edition_section_style_detail::SheetState>();
}

tk::Future<void> showSheetContentEditionSectionStyleBottomSheet(tk::BuildContext& context,
                                                                std::shared_ptr<SheetContentEditionDocumentOps> documentOps,
                                                                std::function<void()> onChanged) {
  // The route's bool result is dropped; callers learn of a choice through `onChanged`. The builder
  // owns both arguments and copies them into the widget, so it can run more than once.
  co_await tk::showModalBottomSheet<bool>(
      context, {.builder = [documentOps = std::move(documentOps), onChanged = std::move(onChanged)](tk::BuildContext&) -> tk::WidgetPtr {
                  return SheetContentEditionSectionStyleBottomSheet(documentOps, onChanged);
                },
                .useRootNavigator = true,
                .isScrollControlled = true,
                .barrierColor = tk::colors::transparent,
                .backgroundColor = tk::colors::transparent,
                .name = "sheetContentEditionSectionStyle"});
}

}  // namespace quorvel
