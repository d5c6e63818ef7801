/*
 * Builds the error page and provides the filter that removes queries from its text. The
 * constructor runs the filter before storing the text, so the page and the text accessor only see
 * the filtered form. The page itself changes with the navigator, which decides whether the header
 * has a back button.
 */
#include "app/lib/domains/main/modules/error/error_view.hpp"

#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// Where a location written in a message ends.
bool endsLocation(char c) {
  // Quotes end a location so that the closing quote of a quoted one survives, and '#' does so that
  // a fragment is kept: "/a?x=1#top" becomes "/a#top".
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '#';
}

}  // namespace

std::string ErrorView::withoutQueries(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bounds check comes before the look at the next character, so a '?' ending the text is
    // kept as punctuation.
    const bool startsQuery = text[i] == '?' && i + 1 < text.size() && !endsLocation(text[i + 1]);
    // A query is skipped up to its last character; the outer loop then steps on to the ending
    // character and keeps it, as in "/reset?code=12 failed" giving "/reset failed".
    if (!startsQuery) {
      kept.push_back(text[i]);
      continue;
    }
    while (i + 1 < text.size() && !endsLocation(text[i + 1])) ++i;
  }
  return kept;
}

tk::WidgetPtr ErrorView::build(tk::BuildContext& context) const {
  // The error page may be the only page: a back button only when there is somewhere to go.
  const tk::NavigatorState* navigator = tk::Navigator::maybeOf(context);
  const bool canGoBack = navigator != nullptr && navigator->canPop();
  return tk::Scaffold(
      {.backgroundColor = CustomTokens::layoutNormal(context)},
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                 {
                     ClassicHeader({.title = std::string("Erreur"),
                                    .showBackButton = canGoBack,
                                    .applyTopSafeArea = true,
                                    .padding = tk::EdgeInsets::symmetric(16, 0)}),
                     tk::Expanded(tk::Center(tk::Padding(
                         tk::EdgeInsets::all(24),
                         tk::Text("Erreur " + _text, CustomTextStyles::body({.color = CustomTokens::textNormal(context)}),
                                  {.textAlign = tk::TextAlign::center})))),
                 }));
}

}  // namespace quorvel
