/*
 * Collects reasons and free text about a sheet, then sends them in one coroutine. sendFeedback
 * first asks for the regeneration, then starts the feedback record in the background and logs the
 * event, and last updates the sheet and the screen. The record and the event go out whatever the
 * regeneration answers and even if the user has left, while the later steps need a mounted view.
 * The chips and the text field write to the state through setState, which also re-evaluates
 * whether the send button is enabled.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_feedback/sheet_feedback_details_view.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_feedback_details_view_detail {

// The order here is the order of the chips on screen.
constexpr SheetFeedbackReason kReasons[] = {
    SheetFeedbackReason::tooDense,         SheetFeedbackReason::notDetailedEnough,
    SheetFeedbackReason::incorrectContent, SheetFeedbackReason::poorlyStructured,
    SheetFeedbackReason::offTopic,         SheetFeedbackReason::tooLong};

// The row insert runs beside the flow; its failure is the repository's to log.
tk::Future<void> recordFeedback(std::shared_ptr<SheetFeedbackRepository> repository, FeedbackInput input) {
  // Both parameters are taken by value, so they live in the coroutine's own frame. The insert can
  // then finish after sendFeedback and the view are gone.
  co_await repository->createFeedback(std::move(input));
}

// Holds the form's input and the sending flag. The input is left untouched by a send, so after a
// failure the user can try again without typing it anew.
class SheetFeedbackDetailsViewState final : public tk::State<SheetFeedbackDetailsView> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    tk::WidgetList chips;
    for (const auto reason : kReasons) chips.push_back(reasonChip(context, reason));
    const auto low = CustomTokens::textLow(context);
    return tk::Scaffold(
        {.backgroundColor = CustomTokens::layoutNormal(context)},
        tk::SafeArea(AppPageColumn(tk::Padding(
            tk::EdgeInsets::fromLTRB(16, 16, 16, 32),
            tk::Column(
                {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                {ClassicHeader({}), tk::SizedBox({.height = 40}),
                 tk::Expanded(tk::SingleChildScrollView(tk::Column(
                     {.crossAxisAlignment = tk::CrossAxisAlignment::start},
                     {tk::Text(tk::tr(context, "sheet_feedback_details_title"),
                               CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                        .fontSize = TitleFontSizeHelper::level1_bold})),
                      tk::SizedBox({.height = 16}),
                      tk::Text(tk::tr(context, "sheet_feedback_details_subtitle"),
                               CustomTextStyles::body({.color = low, .fontSize = BodyFontSizeHelper::L_medium})),
                      tk::SizedBox({.height = 40}), tk::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)),
                      tk::SizedBox({.height = 40}),
                      tk::Text(tk::tr(context, "sheet_feedback_details_free_text_label"),
                               CustomTextStyles::body({.color = low, .fontSize = BodyFontSizeHelper::S_semi_bold})),
                      tk::SizedBox({.height = 8}),
                      ClassicTextfield(
                          {.keyboardType = tk::TextInputType::text,
                           .controller = &_controller,
                           .hintText = tk::tr(context, "sheet_feedback_details_free_text_hint"),
                           .minLines = 5,
                           .maxLines = 8,
                           .textInputAction = tk::TextInputAction::done,
                           .textCapitalization = tk::TextCapitalization::sentences,
                           .onChanged = [this](const std::string& text) { setState([&] { _freeText = text; }); }})}))),
                 tk::SizedBox({.height = 16}),
                 ClassicButton({.type = ClassicButtonType::primary,
                                .text = "sheet_feedback_details_send_button",
                                .isLoading = _sending,
                                .isEnabled = canSubmit(),
                                .height = 59,
                                .onPressed = [this] { sendFeedback(retain(this)).ignore(); }})})))));
  }

 private:
  // One chip or some real text is enough. Text of three spaces with no chip trims to empty and
  // gives false; one chip with an empty text gives true.
  [[nodiscard]] bool canSubmit() const { return !_selected.empty() || !StringUtil::trim(_freeText).empty(); }

  tk::WidgetPtr reasonChip(tk::BuildContext& context, SheetFeedbackReason reason) {
    const bool selected = std::find(_selected.begin(), _selected.end(), reason) != _selected.end();
    const auto normal = CustomTokens::textNormal(context);
    return tk::GestureDetector(
        {.onTap =
             [this, reason] {
               tk::HapticFeedback::selectionClick();
               // A second tap on a chip removes it, so a reason is held at most once. Picking
               // tooLong, then tooDense, then tooLong again leaves tooDense alone; one more tap on
               // tooLong puts it after tooDense.
               setState([&] {
                 const auto it = std::find(_selected.begin(), _selected.end(), reason);
                 if (it != _selected.end()) {
                   _selected.erase(it);
                 } else {
                   _selected.push_back(reason);
                 }
               });
             },
         .behavior = tk::HitTestBehavior::opaque},
        tk::Box({.padding = tk::EdgeInsets::symmetric(16, 8),
                 .color = selected ? std::optional(CustomTokens::layoutSurfaceWhite(context)) : std::nullopt,
                 .border = tk::Border::all(selected ? normal : CustomTokens::borderLow(context), 1),
                 .borderRadius = tk::BorderRadius::circular(24)},
                tk::Text(tk::tr(context, sheetReasonTitleKey(reason)),
                         CustomTextStyles::body({.color = selected ? normal : CustomTokens::textLow(context),
                                                 .fontSize = BodyFontSizeHelper::S_semi_bold}))));
  }

  // Static, with the state passed as a shared pointer, so that the coroutine frame keeps the state
  // alive across its awaits. Being alive is not the same as being mounted, which is checked apart
  // after each suspension.
  static tk::Future<void> sendFeedback(std::shared_ptr<SheetFeedbackDetailsViewState> self) {
    // The guard is repeated here because a second tap can arrive before the button has been
    // redrawn as loading.
    if (!self->canSubmit() || self->_sending) co_return;
    self->setState([&] { self->_sending = true; });
    auto& context = self->context();
    // All services are fetched before the first await, while the context is known to be usable.
    // The shared pointers then let the record and the event go on without the view.
    auto sheets = context.readShared<ReviewSheetsManager>();
    auto users = context.readShared<UserManager>();
    auto realtime = context.readShared<SheetRealtimeManager>();
    auto regeneration = context.readShared<SheetRegenerationRepository>();
    auto feedbacks = context.readShared<SheetFeedbackRepository>();
    // A copy, so the id and name used after the awaits are still those of the sheet the feedback
    // was written for, even if another one is selected meanwhile.
    const auto sheet = sheets->selectedSheet();
    const auto& profile = users->userProfile();

    // The regeneration request and the event take the stored strings, while the feedback record
    // takes the enum values themselves.
    std::vector<std::string> tags;
    for (const auto reason : self->_selected) tags.emplace_back(storedValue(reason));
    const auto text = StringUtil::trim(self->_freeText);

    // Awaited before the rest because its outcome decides the event's properties, the banner and
    // whether the screen closes.
    const auto answer = co_await regeneration->regenerateSheetContent(tags, text, sheet.id());
    const bool enqueued = answer.ok();

    const auto user = users->user();
    // Spawned and not awaited, so a slow insert does not hold back the banner. Blank free text
    // becomes an empty optional here, although the regeneration call above received it as an empty
    // string; a missing user gives an empty id.
    tk::spawn(recordFeedback(feedbacks,
                             FeedbackInput{.email = profile ? profile->email() : std::nullopt,
                                           .lang = profile ? profile->lang() : std::nullopt,
                                           .reviewSheetId = sheet.id(),
                                           .satisfaction = SheetFeedbackSatisfaction::bad,
                                           .schoolClass = profile ? profile->schoolClass() : std::nullopt,
                                           .schoolCursus = profile ? profile->schoolCursus() : std::nullopt,
                                           .schoolStudyLevel = profile ? profile->schoolStudyLevel() : std::nullopt,
                                           .sheetName = sheet.name(),
                                           .sheetSource = sheet.source(),
                                           .userId = user ? user->id : std::string(),
                                           .selectedTags = self->_selected,
                                           .freeText = text.empty() ? std::nullopt : std::optional(text)}));

    Json properties = {{"satisfaction", "bad"},
                       {"sheet_id", sheet.id()},
                       {"tags", tags},
                       {"has_free_text", !text.empty()},
                       {"regeneration_enqueued", enqueued}};
    // The two keys are added only when the answer carries a value, so an event without them means
    // that none was reported.
    if (answer.error()) properties["regeneration_error"] = *answer.error();
    if (answer.statusCode()) properties["regeneration_status"] = *answer.statusCode();
    AnalyticsManager::instance().logEvent(SheetFeedbackDetailsView::kSentEvent, std::move(properties));

    // Leaving during the request ends the flow here: no status listening, no refetch and no
    // banner.
    if (!self->mounted()) co_return;
    if (enqueued) {
      // Listening starts before the refetch, so the fetch itself leaves no gap before the
      // subscription. The status request that follows is made even if the user leaves during the
      // fetch, since the next mounted check comes after it.
      realtime->listenSheetStatus(sheet.id(), {ReviewSheetStatusPart::content, ReviewSheetStatusPart::metadata});
      co_await sheets->getSheetByIdAndReplace(sheet.id());
      sheets->requestStatusSheetOnReturn(sheet.id());
    }
    // The refetch suspended once more, so the view may have gone since the last check, and the
    // context below must not be read then.
    if (!self->mounted()) co_return;
    auto& shown = self->context();
    if (enqueued) {
      BannerManager::show(shown, tk::tr(shown, "sheet_feedback_details_success"), BannerType::success);
    } else {
      // An absent status compares unequal to 401. A 401 therefore shows the authorization message,
      // while a 500 or no status at all shows the general one.
      const bool unauthorized = answer.statusCode() == 401;
      BannerManager::show(
          shown, tk::tr(shown, unauthorized ? "sheet_feedback_details_error_auth" : "sheet_feedback_details_error"),
          BannerType::error);
    }
    // Cleared on both outcomes, which makes the button usable again after a failure. The pop comes
    // last, once nothing more is needed from this view.
    self->setState([&] { self->_sending = false; });
    if (enqueued) tk::Navigator::of(shown).pop();
  }

  tk::TextEditingController _controller;
  // In the order they were picked.
  std::vector<SheetFeedbackReason> _selected;
  // Follows the field through onChanged, untrimmed; canSubmit and sendFeedback trim it when they
  // read it.
  std::string _freeText;
  bool _sending = false;
};

}  // namespace sheet_feedback_details_view_detail

std::shared_ptr<tk::StateBase> SheetFeedbackDetailsView::createState() const {
  return std::make_shared<sheet_feedback_details_view_detail::SheetFeedbackDetailsViewState>();
}

}  // namespace quorvel
