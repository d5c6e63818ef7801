/*
 * Builds the widget tree of one in-app message. build() wraps the owner's callback in a Report,
 * chooses a palette and passes both, with the content, to the layout of the message's format; the
 * image-only layout needs no palette. The layouts share small builders for the picture and texts,
 * the buttons, the blurred card and the close control. Taps travel the other way: each control's
 * closure holds its own copy of the Report and calls it with a dismiss, a primary tap or a button
 * tap. No state is kept between builds.
 */
#include "frameworks/vorlix_notifications/in_app_message_view.hpp"

#include <string>
#include <utility>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message_image.hpp"
#include "frameworks/vorlix_notifications/notification_strings.hpp"
#include "frameworks/vorlix_notifications/notifications_push_handler.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace vorlix::native {

namespace in_app_message_view_detail {

using Report = std::function<void(InAppMessageAction)>;

// The system's colours in the two appearances.
struct Palette {
  tk::Color background;  // systemBackground
  tk::Color label;
  tk::Color secondaryLabel;
  tk::Color material;  // the regular material's tint over its blur

  static Palette of(tk::BuildContext& context) {
    // Without a media query above this widget, or with any brightness but dark, the light set
    // applies.
    const auto* media = tk::MediaQuery::maybeOf(context);
    if (media && media->platformBrightness == tk::Brightness::dark) {
      // The values follow the order of the fields. The top byte is the opacity: 0x99 is 153 of
      // 255, or 60 %, and 0xB3 is 179 of 255, about 70 %, so the blur stays visible through the
      // tint.
      return {tk::Color(0xFF000000), tk::Color(0xFFFFFFFF), tk::Color(0x99EBEBF5), tk::Color(0xB31C1C1E)};
    }
    return {tk::Color(0xFFFFFFFF), tk::Color(0xFF000000), tk::Color(0x993C3C43), tk::Color(0xB3F2F2F7)};
  }
};

constexpr tk::Color kAccent{0xFF007AFF};
constexpr double kHeadline = 17;
constexpr double kBody = 17;
// Size of the close symbol in the fullscreen and image-only layouts; the banner uses a smaller 15.
constexpr double kTitle2 = 22;
// Caps the picture above the texts only; the image-only layout sets no maximum.
constexpr double kImageMaxHeight = 180;
constexpr double kMaterialBlur = 20;
// Serves both as the gap between title and body and as the picture's gap below, so the two stay
// equal.
constexpr double kTextSpacing = 8;

tk::WidgetPtr tappable(tk::WidgetPtr child, std::function<void()> onTap) {
  // Opaque hit testing makes the child's whole area react, including padding and other places
  // where nothing is drawn.
  return tk::GestureDetector({.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque}, std::move(child));
}

// A close control: the symbol, with room around it for a finger.
tk::WidgetPtr closeButton(std::string symbol, double size, tk::Color color, const Report& report) {
  // The padding lies inside the detector and so counts as part of the target: a symbol of 15 gets
  // 15 + 2 * 6 = 27 a side, one of 22 gets 34.
  return tappable(tk::Padding(tk::EdgeInsets::all(6), tk::Icon(std::move(symbol), {.size = size, .color = color})),
                  [report] { report(InAppMessageAction::dismiss()); });
}

// A filled button as wide as its column; an empty label leaves it blank.
tk::WidgetPtr prominentButton(const std::string& label, std::function<void()> onTap) {
  // Stays null for an empty label; the box below still has its fill and minimum height, so the
  // button keeps its shape and its tap.
  tk::WidgetPtr caption;
  if (!label.empty()) {
    caption = tk::Text(label, {.fontSize = kBody, .fontWeight = tk::FontWeight::w600, .color = tk::Color(0xFFFFFFFF)},
                       {.textAlign = tk::TextAlign::center});
  }
  // The height is a minimum, not a fixed value, so a label that wraps can make the button taller.
  return tappable(tk::Box({.constraints = {.minHeight = 50},
                           .padding = tk::EdgeInsets::symmetric(20, 14),
                           .color = kAccent,
                           .borderRadius = tk::BorderRadius::circular(12),
                           .alignment = tk::Alignment::center()},
                          std::move(caption)),
                  std::move(onTap));
}

// The address is used only when it reads as a URL.
const std::string* pictureOf(const InAppContent& content) {
  const auto& url = content.imageUrl;
  // The pointer refers into the content and is valid only as long as that is. Null covers both a
  // missing address and a malformed one: "pic.png" has no scheme and gives null.
  return url && NotificationsPushHandler::isOpenableLink(*url) ? &*url : nullptr;
}

// Picture, title and body, each when the message has it, across the width.
// The picture brings its own gap, so that it takes no room until loaded.
tk::WidgetPtr contentStack(const InAppContent& content, const Palette& palette) {
  tk::WidgetList texts;
  if (content.title) {
    texts.push_back(tk::Text(*content.title,
                             {.fontSize = kHeadline, .fontWeight = tk::FontWeight::w600, .color = palette.label}));
  }
  if (content.body) texts.push_back(tk::Text(*content.body, {.fontSize = kBody, .color = palette.secondaryLabel}));
  auto column = [](double spacing, tk::WidgetList items) {
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .mainAxisSize = tk::MainAxisSize::min,
                       .spacing = spacing},
                      std::move(items));
  };
  const auto* picture = pictureOf(content);
  // With neither title nor body this is an empty column, not null, so callers can place the result
  // without a test.
  if (picture == nullptr) return column(kTextSpacing, std::move(texts));
  // The outer spacing must stay 0: with 8 here, a loaded picture would stand 16 above the title,
  // and one that is not loaded would still push the title down by 8.
  return column(0, {std::make_shared<InAppMessageImage>(*picture,
                                                        InAppMessageImageOptions{.fit = tk::BoxFit::cover,
                                                                                 .maxHeight = kImageMaxHeight,
                                                                                 .cornerRadius = 12,
                                                                                 .gapBelow = kTextSpacing}),
                    column(kTextSpacing, std::move(texts))});
}

// The content's buttons; without any, an "Open" button when there is a link.
tk::WidgetPtr actionButtons(const InAppContent& content, const Report& report) {
  // An empty list counts as no buttons and falls through to the link.
  if (content.buttons && !content.buttons->empty()) {
    tk::WidgetList buttons;
    for (std::size_t i = 0; i < content.buttons->size(); ++i) {
      const auto& button = (*content.buttons)[i];
      // The closure copies the button, since it runs after the build, when the content may be
      // gone. The index is the position in the list from 0, so the second button reports 1.
      buttons.push_back(prominentButton(button.label, [report, i, button] {
        report(InAppMessageAction::buttonTap(static_cast<int>(i), button));
      }));
    }
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .mainAxisSize = tk::MainAxisSize::min,
                       .spacing = 10},
                      std::move(buttons));
  }
  if (content.deeplink) {
    return prominentButton(NotificationStrings::localizedString(NotificationStrings::kOpenKey, "Open"),
                           [report] { report(InAppMessageAction::primaryTap()); });
  }
  // Null tells textAndButtons to add no part at all.
  return nullptr;
}

// The regular material: what lies behind, blurred under a tint.
tk::WidgetPtr materialCard(tk::WidgetPtr child, const Palette& palette, tk::EdgeInsets padding) {
  // The clip has to enclose the blur; otherwise the blurred area would show square corners behind
  // the rounded card.
  return tk::ClipRRect(tk::BorderRadius::circular(16),
                       tk::BackdropBlur({kMaterialBlur, kMaterialBlur},
                                        tk::Box({.padding = padding, .color = palette.material}, std::move(child))));
}

tk::WidgetPtr textAndButtons(const InAppContent& content, const Palette& palette, const Report& report) {
  tk::WidgetList parts{contentStack(content, palette)};
  // Skipping a null part also avoids an empty gap of 16 under the texts.
  if (auto buttons = actionButtons(content, report)) parts.push_back(std::move(buttons));
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                     .mainAxisSize = tk::MainAxisSize::min,
                     .spacing = 16},
                    std::move(parts));
}

// Centred over the app; the dimmed backdrop closes it, the card takes taps
// without acting on them.
tk::WidgetPtr modal(const InAppContent& content, const Palette& palette, const Report& report) {
  // 0x73 is 115 of 255, so the app behind is dimmed by about 45 %.
  auto backdrop = tappable(tk::Box({.color = tk::Color(0x73000000)}),
                           [report] { report(InAppMessageAction::dismiss()); });
  auto card = materialCard(textAndButtons(content, palette, report), palette, tk::EdgeInsets::all(20));
  // Later children lie on top, so the card has to follow the backdrop. Only the card is kept
  // inside the safe area; the backdrop reaches the screen's edges.
  return tk::Stack({.fit = tk::StackFit::expand},
                   {std::move(backdrop),
                    tk::SafeArea(tk::Center(tk::Padding(tk::EdgeInsets::symmetric(24, 0), std::move(card))))});
}

// A card at the top; the rest of the screen stays clear and inert. No buttons.
tk::WidgetPtr banner(const InAppContent& content, const Palette& palette, const Report& report) {
  // Expanded gives the texts the width the close control leaves over, so long ones wrap instead of
  // pushing it out of the card.
  auto card = materialCard(
      tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 8},
              {tk::Expanded(contentStack(content, palette)), closeButton("xmark", 15, palette.secondaryLabel, report)}),
      palette, tk::EdgeInsets::fromLTRB(16, 14, 10, 14));
  // The margin is outside the detector: a tap beside the card reports nothing, while one on its
  // texts or picture reports a primary tap, whether or not the message has a link.
  return tk::SafeArea(tk::Align({.alignment = tk::Alignment::topCenter()},
                                tk::Padding(tk::EdgeInsets::fromLTRB(12, 8, 12, 0),
                                            tappable(std::move(card), [report] {
                                              report(InAppMessageAction::primaryTap());
                                            }))));
}

tk::WidgetPtr topTrailing(tk::WidgetPtr child) {
  return tk::SafeArea(tk::Align({.alignment = tk::Alignment::topRight()},
                                tk::Padding(tk::EdgeInsets::all(10), std::move(child))));
}

// The column takes the full height, and the equal spacers above and below centre the content in
// it. The background stays outside the safe area to colour the whole screen, and the close control
// comes last so that nothing covers it.
tk::WidgetPtr fullscreen(const InAppContent& content, const Palette& palette, const Report& report) {
  return tk::Stack(
      {.fit = tk::StackFit::expand},
      {tk::Box({.color = palette.background}),
       tk::SafeArea(tk::Padding(tk::EdgeInsets::symmetric(24, 0),
                                tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                                           {tk::Spacer(), textAndButtons(content, palette, report), tk::Spacer()}))),
       topTrailing(closeButton("xmark.circle.fill", kTitle2, palette.secondaryLabel, report))});
}

// The picture alone on black; a spinner stands in until it has loaded.
tk::WidgetPtr imageOnly(const InAppContent& content, const Report& report) {
  tk::WidgetList layers{tk::Box({.color = tk::Color(0xFF000000)})};
  // Without a usable address the screen is black with just the close control, so the message can
  // still be dismissed.
  if (const auto* picture = pictureOf(content)) {
    layers.push_back(tk::SafeArea(tk::Center(std::make_shared<InAppMessageImage>(
        *picture,
        InAppMessageImageOptions{
            .fit = tk::BoxFit::contain,
            .placeholder = [] { return tk::ActivityIndicator({.color = tk::Color(0xFFFFFFFF)}); },
            .onTap = [report] { report(InAppMessageAction::primaryTap()); }}))));
  }
  // White in both appearances, because the background here is black whatever the palette.
  layers.push_back(topTrailing(closeButton("xmark.circle.fill", kTitle2, tk::Color(0xFFFFFFFF), report)));
  return tk::Stack({.fit = tk::StackFit::expand}, std::move(layers));
}

}  // namespace in_app_message_view_detail

namespace iamvd = in_app_message_view_detail;

tk::WidgetPtr InAppMessageView::build(tk::BuildContext& context) const {
  // The callbacks outlive this widget in the built tree: they hold a copy.
  const iamvd::Report report = [onAction = _onAction](InAppMessageAction action) {
    // Calling an empty std::function would throw, so without a callback a tap does nothing.
    if (onAction) onAction(std::move(action));
  };
  const auto palette = iamvd::Palette::of(context);
  const auto& content = _message.content;
  switch (_message.format) {
    case InAppFormat::modal: return iamvd::modal(content, palette, report);
    case InAppFormat::banner: return iamvd::banner(content, palette, report);
    case InAppFormat::fullscreen: return iamvd::fullscreen(content, palette, report);
    case InAppFormat::imageOnly: return iamvd::imageOnly(content, report);
  }
  // Reached when the format matches none of the cases above; such a message is shown as a modal.
  return iamvd::modal(content, palette, report);
}

}  // namespace vorlix::native
