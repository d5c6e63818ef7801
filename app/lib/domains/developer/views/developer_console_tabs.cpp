/*
 * Draws a row of equally wide titles over a stack of pages and switches between them. The state
 * holds the selected index and the set of indices shown so far; a tap updates both, and the
 * rebuild calls the page builders of the shown tabs, with an empty box standing in for the others.
 * Each page is keyed by its index, so calling its builder again on a later rebuild finds the same
 * state.
 */
#include "app/lib/domains/developer/views/developer_console_tabs.hpp"

#include <set>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

namespace {

class DeveloperConsoleTabsState final : public tk::State<DeveloperConsoleTabs> {
 protected:
  void initState() override {
    _selected = widget().initialIndex();
    // The starting page counts as shown from the outset; without this the stack would open on an
    // empty box.
    _shown.insert(_selected);
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& tabs = widget().tabs();
    tk::WidgetList titles;
    tk::WidgetList pages;
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
      const bool selected = index == _selected;
      const tk::Color color = selected ? CustomTokens::textNormal(context) : CustomTokens::textLow(context);
      // An unselected title keeps a transparent border of the same width, so the underline takes
      // no extra room when it appears. The opaque hit test lets taps beside the text count too.
      titles.push_back(tk::Expanded(tk::GestureDetector(
          {.onTap = [this, index] { select(index); }, .behavior = tk::HitTestBehavior::opaque},
          tk::Box({.padding = tk::EdgeInsets::symmetric(4, 12),
                   .border = tk::Border{.bottom = tk::BorderSide{selected ? color : tk::colors::transparent, 2}}},
                  tk::Center(tk::Text(tabs[index].title,
                                      CustomTextStyles::body({.color = color,
                                                              .fontSize = selected ? BodyFontSizeHelper::S_semi_bold
                                                                                   : BodyFontSizeHelper::S_medium}),
                                      {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis}))))));
      // Pages not shown yet stay unbuilt: each reads its data when first shown.
      pages.push_back(tk::keyed(tk::ValueKey(index), _shown.count(index) != 0 && tabs[index].page
                                                         ? tabs[index].page()
                                                         : tk::WidgetPtr(tk::SizedBox({}))));
    }
    return tk::Column({
        tk::Row(std::move(titles)),
        tk::Expanded(tk::IndexedStack(_selected, std::move(pages))),
    });
  }

 private:
  void select(int index) {
    setState([&] {
      _selected = index;
      _shown.insert(index);
    });
  }

  int _selected = 0;
  // Indices are added and not removed: starting at 0 and tapping the third tab gives {0, 2}, so
  // page 1 is still an empty box.
  std::set<int> _shown;
};

}  // namespace

std::shared_ptr<tk::StateBase> DeveloperConsoleTabs::createState() const {
  return std::make_shared<DeveloperConsoleTabsState>();
}

}  // namespace quorvel
