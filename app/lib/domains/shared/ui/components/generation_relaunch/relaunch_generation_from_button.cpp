/*
 * Carries out a tap on a relaunch button: it sends the request, turns the outcome into analytics
 * events and an optional message, and returns the outcome. What the request needs from the view's
 * context is read before the wait, and afterwards the context is fetched anew, as the view may
 * have closed. An exception becomes a blocked outcome, so success and failure share the same
 * feedback path.
 */
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_generation_from_button.hpp"

#include <exception>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/podcast_manager.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_feedback.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "toolkit/l10n/date_format.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace {

// A message without a time is shown as an error. One with a time is shown as information, with the
// local hour and minute filled into the translated text.
void showRelaunchMessage(tk::BuildContext& context, const RelaunchMessage& message, const tk::Locale& locale) {
  if (!message.relaunchableAt) {
    BannerManager::show(context, tk::tr(context, message.messageKey), BannerType::error);
    return;
  }
  const auto time = tk::DateFormat("Hm", locale).format(message.relaunchableAt->toLocal());
  BannerManager::show(context, tk::tr(context, message.messageKey, {}, {{"time", time}}), BannerType::info);
}

}  // namespace

tk::Future<RelaunchOutcome> relaunchGenerationFromButton(tk::StateBase& view, TrackedGeneration generation,
                                                         RelaunchButtonKind kind, RelaunchFromButtonOptions options) {
  // The view may close while the request runs: only this handle is kept across the wait.
  const WidgetViewContext shown(view);
  RelaunchOutcome outcome = RelaunchIgnored{};
  // Stays empty if something throws before the locale is read.
  std::optional<tk::Locale> locale;
  std::string failure;
  try {
    auto& context = view.context();
    // Both managers are held by this coroutine, so they outlive a view that closes during the
    // request.
    auto sheets = context.readShared<ReviewSheetsManager>();
    auto realtime = context.readShared<SheetRealtimeManager>();
    locale = tk::LocaleScope::of(context);
    outcome = co_await sheets->relaunchGeneration(generation.sheetId, generation.target(), realtime->listener(),
                                                  std::move(options.podcastManager));
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  if (!failure.empty()) {
    // The request's own failures come back as a refusal; anything thrown is answered the same way.
    AnalyticsManager::instance().logError("Generation relaunch failed: " + failure);
    // There is no time to offer for a new try, hence the empty second field.
    outcome = RelaunchBlocked{RelaunchBlockedReason::requestFailed, std::nullopt};
  }

  const auto feedback = relaunchFeedbackOf(options.emptySheetMessageKey, generation, kind, outcome);
  // Logged whether or not the view is still there; only the message below needs a live context.
  for (const auto& event : feedback.events) AnalyticsManager::instance().logEvent(event.name, Json(event.properties));
  if (feedback.message) {
    if (tk::BuildContext* context = shown.context()) {
      // Prefers the locale in use at the tap and falls back to the current one if that was never
      // read.
      showRelaunchMessage(*context, *feedback.message, locale.value_or(tk::LocaleScope::of(*context)));
    }
  }
  co_return outcome;
}

}  // namespace quorvel
