/*
 * Builds the head shared by the session bars: a close cross and counter in one row, and a row of
 * segments below. Nothing is kept between builds, since the look, position, colours and answers
 * all arrive as arguments. A tap on the cross runs the caller's callback first and then pops the
 * route.
 */
#include "app/lib/domains/shared/ui/components/progress_bars/detail/session_progress_bar.hpp"

#include <string>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::detail {

tk::WidgetPtr sessionProgressBar(tk::BuildContext& context, const SessionProgressBarLook& look, int count,
                                 int currentIndex, tk::Color color, const std::vector<bool>& answers,
                                 std::function<void()> onClose) {
  tk::WidgetList segments;
  for (int i = 0; i < count; ++i) {
    // Segments past the current index keep this faded colour; the branch below replaces it for
    // those already reached.
    tk::Color fill = color.withAlpha(look.upcomingAlpha);
    if (i <= currentIndex) {
      // The answers may be fewer than the segments, so the size is checked before indexing. With
      // currentIndex 2 and answers {true, false}, segment 0 is plain, 1 is red, 2 is plain for
      // lack of an entry, and 3 onwards are faded.
      const bool answeredWrong = static_cast<std::size_t>(i) < answers.size() && !answers[static_cast<std::size_t>(i)];
      fill = answeredWrong ? kWrongAnswerSegment : color;
    }
    segments.push_back(tk::Expanded(tk::Box({.height = look.segmentHeight,
                                             .margin = tk::EdgeInsets::symmetric(2, 0),
                                             .color = fill,
                                             .borderRadius = tk::BorderRadius::circular(8)})));
  }
  // The callback keeps just this address, so the context must still be alive when the cross is
  // tapped.
  auto* where = &context;
  tk::WidgetPtr cross = tk::GestureDetector(
      {.onTap =
           [where, onClose = std::move(onClose)] {
             // The history is empty before the session's route goes.
             onClose();
             tk::Navigator::of(*where).pop();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::SvgPicture::asset(CustomImages::iconClose(), {.width = 20, .height = 20}));
  // The index counts from 0 but the counter from 1: index 0 of 10 reads "1/10".
  return tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                    {
                        tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween},
                                {std::move(cross), tk::Text(std::to_string(currentIndex + 1) + "/" + std::to_string(count),
                                                            look.counterStyle)}),
                        tk::SizedBox({.height = 16}),
                        tk::Row(std::move(segments)),
                    });
}

}  // namespace quorvel::detail
