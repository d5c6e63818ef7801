/*
 * Lays out a sheet as one column of Markdown blocks and chapter title blocks. The state keeps the
 * indexes of the collapsed chapters and one image URL resolver that all the blocks share. Each
 * build parses the content again, so a collapsed index means a position in the current content. A
 * tap on the chevron runs the callback passed through the chapter intro to toggle, whose rebuild
 * gives the button its new expanded flag, and the button's own state animates the turn. Images are
 * resolved in the background, which ends in another rebuild.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_main.hpp"


#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title_badge.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/widgets/transitions.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

namespace sheet_content_main_detail {

// Looks up the sheet's folder among the loaded ones and takes its colour. A missing manager counts
// as an empty folder list, and a folder without a colour gives mimosa.
FolderColor folderColorOf(tk::BuildContext& context, const ReviewSheet& sheet) {
  auto* folders = context.maybeRead<ReviewSheetFoldersManager>();
  const auto folder = sheet.getFolder(folders != nullptr ? folders->folders() : std::vector<ReviewSheetFolder>{});
  return folder.colorInfo().value_or(FolderColor::mimosa);
}

}  // namespace sheet_content_main_detail

std::shared_ptr<tk::StateBase> SheetContentMain::createState() const { return std::make_shared<SheetContentMainState>(); }

void SheetContentMainState::initState() {
  // The resolver must exist before the prefetch, which passes it on. It is made once and kept
  // across content changes.
  _imageUrlResolver = std::make_shared<SheetContentSheetImageUrlResolver>(context().maybeReadShared<ReviewSheetsManager>());
  prefetchContentImages();
}

void SheetContentMainState::didUpdateWidget(const SheetContentMain& old) {
  // Only the content is compared, so a change to another field of the sheet keeps the reader's
  // collapsed chapters.
  if (old.sheet().content() == widget().sheet().content()) return;
  // The indexes are positions in the old content and could point at different chapters in the new
  // one.
  _collapsedChapterIndexes.clear();
  prefetchContentImages();
}

void SheetContentMainState::prefetchContentImages() {
  tk::spawn(prefetch(_imageUrlResolver, widget().sheet().content()));
}

// Both parameters are taken by value because the coroutine outlives the call that starts it; the
// resolver stays alive while its work is awaited.
tk::Future<void> SheetContentMainState::prefetch(std::shared_ptr<SheetContentSheetImageUrlResolver> resolver,
                                                 std::optional<std::string> content) {
  // Only a weak reference is held across the wait, so a running prefetch doesn't keep a removed
  // state alive. Locking comes before mounted(), which may be called only on a living object.
  std::weak_ptr<tk::StateBase> weak = weak_from_this();
  co_await resolver->prefetchMarkdown(content);
  // Rebuilt so that the images resolved meanwhile show.
  if (auto self = weak.lock(); self && mounted()) setState();
}

void SheetContentMainState::ensureChapterExpanded(std::size_t index) {
  // Returning early spares a rebuild when the chapter is already open.
  if (!_collapsedChapterIndexes.contains(index)) return;
  setState([&] { _collapsedChapterIndexes.erase(index); });
}

void SheetContentMainState::toggle(std::size_t index) {
  setState([&] {
    // erase returns the number removed: for an open chapter that is 0, so its index is inserted
    // and it collapses; the next call removes the index and opens it again.
    if (!_collapsedChapterIndexes.erase(index)) _collapsedChapterIndexes.insert(index);
  });
}

tk::WidgetPtr SheetContentMainState::build(tk::BuildContext& context) {
  const auto& sheet = widget().sheet();
  const auto folderColor = sheet_content_main_detail::folderColorOf(context, sheet);
  const auto parsed = sheetContentParseChapters(sheet.content());
  const auto block = [&](std::string text) -> tk::WidgetPtr {
    return SheetContentMarkdownBlock(std::move(text), folderColor, _imageUrlResolver);
  };
  // Absent and empty content are treated alike, so the last branch below can dereference the
  // content.
  const bool emptyContent = !sheet.content() || sheet.content()->empty();
  tk::WidgetList children;
  // The introduction comes first if there is one, else the translated creation text for empty
  // content. Content that yields neither introduction nor chapters is shown whole, so that its
  // text isn't lost. With chapters but no introduction, nothing is added here.
  if (!parsed.introduction.empty()) {
    children.push_back(block(parsed.introduction));
  } else if (emptyContent) {
    children.push_back(block(tk::tr(context, "sheet_content_creation")));
  } else if (parsed.chapters.empty()) {
    children.push_back(block(*sheet.content()));
  }
  const auto& keys = widget().chapterKeys();
  std::weak_ptr<tk::StateBase> weak = weak_from_this();
  for (std::size_t i = 0; i < parsed.chapters.size(); ++i) {
    // A first chapter with nothing above it needs only a small gap; the others get a separator
    // with 48 on both sides.
    if (i == 0 && parsed.introduction.empty()) {
      children.push_back(tk::SizedBox({.height = 16}));
    } else {
      children.push_back(tk::SizedBox({.height = 48}));
      children.push_back(SheetContentChapterSeparator(16));
      children.push_back(tk::SizedBox({.height = 48}));
    }
    const bool expanded = isExpanded(i);
    // Chapter numbers start at 1 while the collapsed set and the keys count from 0, so the
    // callback captures i and not the number.
    tk::WidgetPtr intro = SheetContentChapterIntro({.number = static_cast<int>(i) + 1,
                                                    .folderColor = folderColor,
                                                    .title = parsed.chapters[i].title,
                                                    .expanded = expanded,
                                                    .onToggle = [weak, this, i] {
                                                      // The callback can outlive the state. Locking keeps
                                                      // the state alive for the whole of toggle, and the
                                                      // mounted check stops a rebuild after removal.
                                                      if (auto self = weak.lock(); self && mounted()) toggle(i);
                                                    }});
    // There may be fewer keys than chapters; the chapters beyond the last key are built without
    // one.
    if (i < keys.size()) intro = tk::keyed(keys[i], intro);
    children.push_back(intro);
    // A collapsed chapter's body is left out of the tree, not hidden, so no block is built for it.
    if (expanded) children.push_back(block(parsed.chapters[i].body));
  }
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                    std::move(children));
}

// Holds no state of its own: the expanded flag and the toggle action go straight to the button,
// and the spacer keeps the badge and the button at opposite ends of the row.
tk::WidgetPtr SheetContentChapterIntro::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const tk::Color iconColor = CustomTokens::iconNormal(context);
  return tk::Column(
      {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min, .spacing = 8},
      {tk::Row({}, {SheetContentGrandTitleBadge(o.number, o.folderColor, 1), tk::Spacer(),
                    SheetContentChapterCollapseButton(iconColor, o.expanded, o.onToggle)}),
       SheetContentLatexAwareMarkdownText(
           {.text = o.title,
            .style = CustomTextStyles::title(
                {.color = CustomTokens::textNormal(context), .fontSize = TitleFontSizeHelper::level3_extrabold})})});
}

namespace sheet_content_collapse_detail {

// The turn of the chevron: 0 expanded, half a turn collapsed.
class SheetContentChapterCollapseButtonState final : public tk::State<SheetContentChapterCollapseButton> {
 protected:
  void initState() override {
    // The starting value matches the first expanded flag, so a chapter doesn't turn its chevron
    // when it first appears. The upper bound of 0.5 makes a forward run end at half a turn.
    _turns = std::make_unique<tk::AnimationController>(
        *this, tk::AnimationControllerOptions{.duration = SheetContentChapterCollapseButton::kTurnDuration,
                                              .upperBound = 0.5,
                                              .value = widget().expanded() ? 0.0 : 0.5});
  }

  void didUpdateWidget(const SheetContentChapterCollapseButton& old) override {
    // The parent rebuilds for other reasons too, such as another chapter's toggle; with the flag
    // unchanged, a turn in progress is left alone.
    if (old.expanded() == widget().expanded()) return;
    if (widget().expanded()) {
      // Expanding runs back towards 0, collapsing forwards to 0.5, both from wherever the chevron
      // stands.
      _turns->reverse();
    } else {
      _turns->forward();
    }
  }

  void dispose() override { _turns->dispose(); }

  tk::WidgetPtr build(tk::BuildContext&) override {
    // The tap area is the 32 square, larger than the 24 chevron drawn in its centre.
    return tk::GestureDetector(
        {.onTap = widget().onTap(), .behavior = tk::HitTestBehavior::opaque},
        tk::SizedBox({.width = 32, .height = 32},
                     tk::Center(tk::RotationTransition(
                         *_turns, tk::SvgPicture::asset(CustomImages::iconChevronDown(),
                                                        {.width = 24, .height = 24, .color = widget().color()})))));
  }

 private:
  // Owned by this state: created in initState, before the first build uses it, and disposed with
  // the state.
  std::unique_ptr<tk::AnimationController> _turns;
};

}  // namespace sheet_content_collapse_detail

std::shared_ptr<tk::StateBase> SheetContentChapterCollapseButton::createState() const {
  return std::make_shared<sheet_content_collapse_detail::SheetContentChapterCollapseButtonState>();
}

}  // namespace quorvel
