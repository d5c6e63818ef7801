#include "frameworks/vorlix_notifications/in_app_message_view.hpp"

#include <string>
#include <vector>

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace vorlix::native {

namespace in_app_message_view_detail {

tk::WidgetPtr tappable(tk::WidgetPtr child, std::function<void()> onTap) {
  return tk::GestureDetector({.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque}, std::move(child));
}

tk::WidgetPtr filledButton(std::string label, std::function<void()> onTap) {
  return tappable(tk::Box({.padding = tk::EdgeInsets::symmetric(16, 12),
                           .color = tk::Color(0xFF007AFF),
                           .borderRadius = tk::BorderRadius::circular(12),
                           .alignment = tk::Alignment::center()},
                          tk::Text(std::move(label), {.color = tk::Color(0xFFFFFFFF)})),
                  std::move(onTap));
}

}  // namespace in_app_message_view_detail

namespace iamvd = in_app_message_view_detail;

tk::WidgetPtr InAppMessageView::build(tk::BuildContext&) const {
  const auto& content = _message.content;
  // The callbacks outlive this widget in the built tree: they hold a copy.
  auto report = [onAction = _onAction](InAppMessageAction action) {
    if (onAction) onAction(std::move(action));
  };
  tk::WidgetList items;
  if (content.title) items.push_back(tk::Text(*content.title, {.fontSize = 17, .fontWeight = tk::FontWeight::w600}));
  if (content.body) items.push_back(tk::Text(*content.body, {.color = tk::Color(0x993C3C43)}));
  if (content.buttons && !content.buttons->empty()) {
    for (std::size_t i = 0; i < content.buttons->size(); ++i) {
      const auto& button = (*content.buttons)[i];
      items.push_back(iamvd::filledButton(button.label, [report, i, button] {
        report(InAppMessageAction::buttonTap(static_cast<int>(i), button));
      }));
    }
  } else if (content.deeplink) {
    items.push_back(iamvd::filledButton("Open", [report] { report(InAppMessageAction::primaryTap()); }));
  }
  auto close = iamvd::tappable(tk::Icon("xmark", {.size = 17, .semanticLabel = "Close"}),
                               [report] { report(InAppMessageAction::dismiss()); });
  return tk::Box({.padding = tk::EdgeInsets::all(16), .color = tk::Color(0xFFFFFFFF),
                  .borderRadius = tk::BorderRadius::circular(16)},
                 tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                         {tk::Expanded(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                   .mainAxisSize = tk::MainAxisSize::min,
                                                   .spacing = 8},
                                                  std::move(items))),
                          std::move(close)}));
}

}  // namespace vorlix::native
