/*
 * Shows a quiz question with a fixed folder tag above a scrolling part that holds the question and
 * its answers. After the first frame the state hands the matching gradient to the screen through
 * onGradient, and the card itself stays transparent so that this gradient shows through. A choice
 * travels from the selector to onSelect and from there to the owner's onAnswer. The selector's
 * controller lives in the state, so it is kept from one build to the next.
 */
#include "app/lib/domains/shared/ui/components/cards/quizz_card.hpp"

#include <memory>
#include <vector>

#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/options_selector_controller.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/quiz_options_selector.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace {

constexpr tk::Color kQuizzCardLilacStart{0xFFCBB4FF};
constexpr tk::Color kQuizzCardLilacEnd{0xFFC1A6FF};

// Formats the selection for the log line: two values a and b give "[a, b]", and an empty selection
// gives "[]".
std::string quizzCardSelectedList(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += values[i];
  }
  return out + "]";
}

class QuizzCardState final : public tk::State<QuizzCard> {
 protected:
  // Puts off the gradient report until the frame is done, so the receiver is not called while this
  // card is still being set up. The callback holds a weak pointer and therefore does not keep a
  // removed card alive.
  void initState() override {
    // A card removed before its first frame reports nothing.
    context().binding().addPostFrameCallback([weak = weak_from_this()](tk::Duration) {
      // Casting an expired pointer gives null, so the next line covers both a destroyed state and
      // one that is no longer mounted.
      auto self = std::static_pointer_cast<QuizzCardState>(weak.lock());
      if (!self || !self->mounted()) return;
      // The options are read when the callback runs, not when it was registered, so the gradient
      // belongs to the widget the state holds at that moment.
      const auto& o = self->widget().options();
      if (o.onGradient) o.onGradient(QuizzCard::backgroundGradient(o.item));
    });
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& item = widget().options().item;
    const bool compact = ResponsiveUtil::isLittleHeight(context);
    // Dark in both themes: the card sits on the folder's pastel gradient.
    const tk::TextStyle questionStyle = CustomTextStyles::title(
        {.fontSize = compact ? TitleFontSizeHelper::level4_bold : TitleFontSizeHelper::level2_extrabold});

    // The answer's text serves as both value and label, which is why onSelect can pass a selected
    // value on as the answer text. The order of the item's answers is kept. Answers with the same
    // text become options with equal values.
    std::vector<Option> options;
    options.reserve(item.answers.size());
    for (const auto& answer : item.answers) {
      options.push_back({.value = answer.text(), .label = answer.text(), .isCorrect = answer.isCorrect(), .isEnabled = true});
    }
    // Stays empty without a folder and also when the folder's colour is unknown, the same two
    // cases in which backgroundGradient falls back to lilac.
    std::optional<FolderColor> folderColor;
    if (item.folder) folderColor = item.folder->colorInfo();

    // Without a folder an empty text stands in, so the column below has the same children in both
    // cases.
    tk::WidgetPtr tag = item.folder ? tk::WidgetPtr(tk::Align(
                                          {.alignment = tk::Alignment::centerLeft()},
                                          Tag({.text = item.folder->name(), .insets = tk::EdgeInsets::symmetric(12, 8)})))
                                    : tk::WidgetPtr(tk::Text(""));

    // The question and the answers scroll together. The tag is left out of this scroll view and
    // stays in place above it.
    tk::WidgetPtr body = tk::SingleChildScrollView(tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
        {
            MarkdownLatexText({.data = item.question,
                               .alignment = MarkdownLatexAlignment::start,
                               .mathStyle = questionStyle,
                               .textStyle = questionStyle,
                               .shrinkWrap = false}),
            tk::SizedBox({.height = compact ? 20.0 : 24.0}),
            QuizOptionsSelector({.options = std::move(options),
                                 .isLatex = true,
                                 .folderColor = folderColor,
                                 .onSelect =
                                     [this](const std::vector<std::string>& selected, int index, bool isCorrect) {
                                       onSelect(selected, index, isCorrect);
                                     },
                                 .controller = &_controller}),
            tk::SizedBox({.height = 16}),
        }));

    // The Expanded gives the scroll view the height left under the tag; without that limit it
    // would have nothing to scroll within.
    return tk::Box({.padding = tk::EdgeInsets{16, 100, 16, 0},
                    .color = tk::colors::transparent,
                    .borderRadius = tk::BorderRadius::circular(16)},
                   tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                              {std::move(tag), tk::SizedBox({.height = compact ? 18.0 : 24.0}),
                               tk::Expanded(std::move(body))}));
  }

 private:
  // Passes a choice on to the owner: a selection whose first value is "B", at index 1 and correct,
  // becomes onAnswer(1, "B", true). Further selected values appear in the log but are not passed
  // on.
  void onSelect(const std::vector<std::string>& selected, int index, bool isCorrect) {
    tk::Log::debug("((selectedOption {}", quizzCardSelectedList(selected));
    const auto& onAnswer = widget().options().onAnswer;
    // The emptiness check has to come before front(), which is undefined on an empty vector. An
    // empty selection is thus logged but not reported.
    if (onAnswer && !selected.empty()) onAnswer(index, selected.front(), isCorrect);
  }

  // The selector asks for one that outlives it: the card's own.
  OptionsSelectorController _controller;
};

}  // namespace

// Both lookups must succeed to get the folder's gradient; if either fails, control drops to the
// lilac one at the end. Being static, it needs no card and can be called with just an item.
tk::LinearGradient QuizzCard::backgroundGradient(const FlashQuizzItem& item) {
  if (item.folder) {
    if (const auto color = item.folder->colorInfo()) {
      const FolderGradient g = basicGradient(*color);
      return {.begin = tk::Alignment::topCenter(),
              .end = tk::Alignment::bottomCenter(),
              .colors = {tk::Color(g.top), tk::Color(g.bottom)}};
    }
  }
  return {.begin = tk::Alignment::centerLeft(),
          .end = tk::Alignment::centerRight(),
          .colors = {kQuizzCardLilacStart, kQuizzCardLilacEnd}};
}

// The state must be owned by a shared pointer, because initState takes a weak pointer to it
// through weak_from_this.
std::shared_ptr<tk::StateBase> QuizzCard::createState() const { return std::make_shared<QuizzCardState>(); }

}  // namespace quorvel
