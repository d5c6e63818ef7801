/*
 * Shows the titles of pending notifications and offers a button that schedules a test reminder.
 * Opening the tab starts one asynchronous read; the tab draws at once with an empty list, and the
 * titles appear when the read ends. Scheduling goes to the same manager but does not read the list
 * again, so a reminder just added is not shown. Without a manager, both do nothing.
 */
#include "app/lib/domains/developer/views/tabs/local_notifs_tab.hpp"

#include <string>
#include <vector>

#include "app/lib/domains/main/modules/local_notifs/data/local_notifs_list.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

namespace {

// Rescheduled once by every launch, so a test delivery does not outlive the
// next start of the app.
constexpr LocalNotifSlug kTestReminder = LocalNotifSlug::streakWillEnd;

class LocalNotifsTabState final : public tk::State<LocalNotifsTab> {
 protected:
  void initState() override { tk::spawn(loadPending()); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const tk::Color text = CustomTokens::textNormal(context);
    tk::WidgetList children{
        tk::Text("Local Notifications",
                 CustomTextStyles::title({.color = text, .fontSize = TitleFontSizeHelper::level4_bold})),
        ClassicButton({.text = "Launch notif in 5s", .onPressed = [this] { scheduleTestReminder(); }}),
        tk::Text("Pending notifications:",
                 CustomTextStyles::body({.color = text, .fontSize = BodyFontSizeHelper::M_bold})),
    };
    for (const auto& title : _titles) {
      children.push_back(tk::Text("-  " + title, CustomTextStyles::body({.color = text})));
    }
    return tk::SingleChildScrollView(tk::Padding(
        tk::EdgeInsets::all(16),
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 12}, std::move(children))));
  }

 private:
  tk::Future<void> loadPending() {
    // The read can outlast the tab, so the coroutine holds on to the state across the await; the
    // mounted() check and the write to _titles below need it alive.
    auto self = retain(this);
    auto notifications = widget().notifications();
    if (!notifications) co_return;
    std::vector<std::string> titles;
    // A failed read is logged and then treated like an empty one: titles stays empty and the
    // console remains usable.
    try {
      titles = co_await notifications->getPendingNotifications();
    } catch (...) {
      tk::Log::console("[DevConsole] pending notifications unreadable: {}",
                       tk::describeException(std::current_exception()));
    }
    // The tab may have been closed during the await, and setState must not run on a state that is
    // no longer in the tree.
    if (!mounted()) co_return;
    setState([&] { _titles = std::move(titles); });
  }

  void scheduleTestReminder() {
    const auto& notifications = widget().notifications();
    if (!notifications) return;
    auto& context = this->context();
    // One reading of the clock serves both the catalogue lookup and the delivery time: pressed at
    // 23:59:58, the reminder is due at 00:00:03 the next day.
    const tk::DateTime now = ClockUtil::nowLocal();
    auto reminder = LocalNotifsList::getNotifBySlug(
        kTestReminder, [&context](std::string_view key) { return tk::tr(context, key); }, now);
    notifications->scheduleDailyNotification(now.add(std::chrono::seconds(5)), std::move(reminder));
  }

  std::vector<std::string> _titles;
};

}  // namespace

std::shared_ptr<tk::StateBase> LocalNotifsTab::createState() const { return std::make_shared<LocalNotifsTabState>(); }

}  // namespace quorvel
