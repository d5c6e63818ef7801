// Content cards, the folder card, the quiz badge and the coach bubble and picture.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/blocks/coach_circle_picture.hpp"
#include "app/lib/domains/shared/ui/components/blocks/coach_info.hpp"
#include "app/lib/domains/shared/ui/components/cards/action_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/alert_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/empty_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/folder_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/option_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/sheet_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/sheet_event_card.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel::gallery {

namespace {

// A backend client that is never asked anything: the managers stay empty, so
// the cards show what they show without data (no pack, no profile, no sheet).
std::shared_ptr<platform::supabase::SupabaseClient> cardGalleryClient() {
  platform::supabase::SupabaseClientOptions options;
  // Set before the client is made, because the options are handed over in its constructor. There
  // is no session here whose token would need refreshing.
  options.auth.autoRefreshToken = false;
  // The result of make is dereferenced without a check, so these literals must stay ones that it
  // accepts. The .invalid domain is reserved and never resolves, so a stray request would reach no
  // real server. The preferences store lives in memory, which keeps the gallery from leaving data
  // behind.
  return std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("https://gallery.invalid", "gallery", false), nullptr, nullptr,
      std::make_shared<tk::InMemoryPreferencesStore>(), options);
}

// Puts the three managers above the child, where cards can look them up. Each call makes a new
// client and new managers, with that one client shared by the three, so entries do not affect each
// other through them. The recoverSession callback is replaced by one that returns a finished
// future, so no session is restored.
tk::WidgetPtr withCardManagers(tk::WidgetPtr child) {
  auto client = cardGalleryClient();
  return tk::ProviderScope(
      {tk::Provide<ReviewSheetsManager>::value(ReviewSheetsManager::create({.client = client})),
       tk::Provide<ReviewSheetFoldersManager>::value(ReviewSheetFoldersManager::create({.client = client})),
       tk::Provide<UserManager>::value(
           UserManager::create({.client = client, .recoverSession = [] { return tk::Future<void>::value(); }}))},
      std::move(child));
}

// Builds the sheet from JSON through ReviewSheet::fromJson, so the row has to keep the shape that
// function reads. It holds one quiz with one question, so that single learning status speaks for
// the whole quiz.
ReviewSheet cardGallerySheet(bool acquired) {
  Json row = Json::parse(R"({"id": 1, "folder_id": 7, "source": 4, "name": "La Révolution française",
    "created_at": "2025-03-01T10:00:00.000Z", "updated_at": "2025-03-01T10:00:00.000Z",
    "status": {"content": 3, "metadata": 3, "training": 3, "memo_cards": 0}, "status_generation_times": {},
    "metadata": {"content_type": "markdown"}, "creation_config": {"target_lang": "fr", "size": "medium"},
    "memo_cards": [], "content": "", "img_source_path": [], "file_source_path": [], "user_image_paths": [],
    "quizzes": [{"id": "q1", "type": 1, "creation_status": 3, "items_count": 1, "creation_action": 1,
      "updated_at": "2025-03-01T10:02:00.000Z", "success_sheet_shown": true, "items": [
      {"id": "i1", "question": "Quand ?", "learning_status": 0,
       "answers": [{"id": "a1", "text": "1789", "is_correct": true}]}]}]})");
  // Replaces the 0 in the literal before the row is turned into a sheet: acquired gives 2,
  // otherwise it stays 0. The path must match the literal above, so moving the quiz or its item
  // means changing this line too.
  row["quizzes"][0]["items"][0]["learning_status"] = acquired ? 2 : 0;
  return ReviewSheet::fromJson(row);
}

// Fixes the card at 170 wide, and the Row around it lets that width hold even if the parent asks
// for the full width. The description is long enough for such a narrow card to show how it wraps.
tk::WidgetPtr optionCardEntry(bool enabled, double shift) {
  return tk::Row({}, {tk::SizedBox({.width = 170}, OptionCard({.image = CustomImages::iconInfo(),
                                                              .imageShift = shift,
                                                              .title = "Terminale",
                                                              .description = "La dernière année avant le bac",
                                                              .borderRadius = tk::BorderRadius::circular(16),
                                                              .isEnabled = enabled,
                                                              .onTap = [] {}}))});
}

// Adds eleven entries. Those for SheetCard and SheetEventCard are wrapped in withCardManagers,
// while the others get by with the values passed to them.
void addContentCards(GalleryEntries& entries) {
  for (const bool loading : {false, true}) {
    // The parentheses around the choice are needed because + binds tighter than ?:. The flag is
    // copied into the lambda, which runs after the loop variable is gone.
    entries.push_back({std::string("ActionCard/") + (loading ? "loading" : "ready"), [loading] {
                         return ActionCard({.icon = CustomImages::iconInfo(),
                                            .title = "Scanner mes cours",
                                            .description = "Prends tes pages en photo, on s'occupe du reste",
                                            .onTap = [] {},
                                            .isLoading = loading,
                                            .iconBackgroundColor = tk::Color(0xFFE9E0FF)});
                       }});
  }
  entries.push_back({"AlertCard/closable", [] {
                       return AlertCard({.text = "Ta fiche n'a pas pu être créée, réessaie.", .onClose = [] {}});
                     }});
  // Same text as the closable entry but without onClose, so comparing the two shows what the
  // callback adds to the card.
  entries.push_back({"AlertCard/plain", [] { return AlertCard({.text = "Ta fiche n'a pas pu être créée, réessaie."}); }});
  entries.push_back({"EmptyCard/default", [] {
                       return tk::Padding(tk::EdgeInsets::only(0, 24, 0, 0),
                                          EmptyCard({.title = "Aucune fiche",
                                                     .description = "Crée ta première fiche pour commencer",
                                                     .ctaText = "Créer une fiche",
                                                     .onCtaTap = [] {}}));
                     }});
  entries.push_back({"OptionCard/enabled", [] { return optionCardEntry(true, 0); }});
  entries.push_back({"OptionCard/disabled", [] { return optionCardEntry(false, 0); }});
  // Enabled like the first OptionCard entry, so the image shift is the sole difference between
  // them.
  entries.push_back({"OptionCard/shiftedUp", [] { return optionCardEntry(true, -0.1074); }});
  for (const bool acquired : {false, true}) {
    // The flag chooses the name and the data together: true gives "SheetCard/master" with learning
    // status 2, false gives "SheetCard/empty" with 0.
    entries.push_back({std::string("SheetCard/") + (acquired ? "master" : "empty"), [acquired] {
                         return withCardManagers(SheetCard({.sheet = cardGallerySheet(acquired)}));
                       }});
  }
  // No pack is passed in. The name holds because withCardManagers supplies a new UserManager that
  // has loaded nothing, so giving the managers data would change what this entry shows.
  entries.push_back({"SheetEventCard/noPack", [] {
                       return withCardManagers(SheetEventCard({.insets = tk::EdgeInsets::all(24), .onTap = [] {}}));
                     }});
}

// One entry per status, each with the badge in four sizes from small to large. The folder colour
// is the same throughout, so status and size are what vary.
void addQuizBadges(GalleryEntries& entries) {
  const std::pair<QuizBadgeStatus, const char*> statuses[] = {
      {QuizBadgeStatus::empty, "empty"}, {QuizBadgeStatus::master, "master"}, {QuizBadgeStatus::expert, "expert"}};
  for (const auto& named : statuses) {
    const QuizBadgeStatus status = named.first;
    entries.push_back({std::string("QuizBadge/") + named.second, [status] {
                         // The list is made inside the lambda, so each call gets new widgets, and
                         // moving the list into the Row at the end leaves nothing behind for a
                         // later call to miss.
                         tk::WidgetList row;
                         for (auto size : {QuizBadgeSize::small, QuizBadgeSize::medium, QuizBadgeSize::mediumLarge,
                                           QuizBadgeSize::large}) {
                           row.push_back(QuizBadge({.folderColor = FolderColor::mandarin, .status = status, .size = size}));
                           // Added after the last badge too, so the row ends with an empty 16,
                           // which matters only if the row is ever centred or measured.
                           row.push_back(tk::SizedBox({.width = 16}));
                         }
                         return tk::Row({}, std::move(row));
                       }});
  }
}

void addFolderCards(GalleryEntries& entries) {
  // Walks the enum by number, which requires its values to run from 0 without gaps. A new colour
  // then gets its two cards with no change here.
  for (std::size_t i = 0; i < enumCount<FolderColor>(); ++i) {
    const auto color = static_cast<FolderColor>(i);
    const std::string name(enumName(color));
    for (const bool horizontal : {false, true}) {
      // Each colour gives two entries, the Tile before the Banner. The lambda keeps its own copy
      // of the name, which serves both as part of the entry name and as the colour string of the
      // folder built inside.
      entries.push_back({"FolderCard/" + name + (horizontal ? "Banner" : "Tile"), [name, horizontal] {
                           const ReviewSheetFolder folder(7, "2025-02-01T09:00:00+00:00", "Histoire-géo", name, "history");
                           tk::WidgetPtr card = FolderCard({.folder = folder, .isHorizontal = horizontal});
                           // A grid column; wide enough for the labels in every language.
                           if (!horizontal) card = tk::SizedBox({.width = 260}, std::move(card));
                           // The Row keeps the 260 of the tile from being stretched by its parent.
                           // The banner goes through the same Row without a width of its own.
                           return withCardManagers(tk::Row({}, {std::move(card)}));
                         }});
    }
  }
}

// Adds eight entries: three with the bubble at its default place, three with it at the bottom and
// two for the picture alone.
void addCoach(GalleryEntries& entries) {
  struct RightState {
    const char* name;
    std::optional<std::string> secondary;
    bool button;
  };
  // The reference s points into a temporary list that lasts as long as the loop. Capturing s by
  // value copies the whole struct, including its optional string, so the entry stays valid
  // afterwards.
  for (const RightState& s : {RightState{"right", std::nullopt, false}, RightState{"rightWithButton", std::nullopt, true},
                              RightState{"rightWithSecondaryText", std::string("Tu peux en ajouter jusqu'à 10."), false}}) {
    // The button flag sets both the label and the callback, so the two are present or absent
    // together. No bubbleLocation is passed, so the names starting with right depend on the
    // component's default.
    entries.push_back({std::string("CoachInfo/") + s.name, [s] {
                         return withCardManagers(CoachInfo({.text = "Pose ta feuille bien à plat, sous une bonne lumière.",
                                                            .secondaryText = s.secondary,
                                                            .pictureColor = tk::Color(0xFFE9E0FF),
                                                            .isExpanded = true,
                                                            .buttonText = s.button ? std::optional<std::string>("OK")
                                                                                   : std::nullopt,
                                                            .onButtonTap = s.button ? tk::VoidCallback([] {}) : nullptr}));
                       }});
  }
  // One gradient shared by the bottom bubbles and the gradient picture below. Each lambda takes
  // its own copy, as this local ends with the function.
  const tk::LinearGradient ring{.begin = tk::Alignment::topCenter(),
                                .end = tk::Alignment::bottomCenter(),
                                .colors = {tk::Color(0xFFCBB4FF), tk::Color(0xFF97C0FF)}};
  struct BottomState {
    const char* name;
    std::optional<std::string> secondary;
    std::optional<BodyFontSizeHelper> size;
    bool markdown;
  };
  // The first two rows leave the text size unset and so get the component's default. The third
  // sets a size and turns markdown on, which also selects another text further down.
  for (const BottomState& s :
       {BottomState{"bottom", std::nullopt, std::nullopt, false},
        BottomState{"bottomWithSecondaryText", std::string("Crée une fiche pour que je puisse t'aider."), std::nullopt,
                    false},
        BottomState{"bottomRegularMarkdown", std::nullopt, BodyFontSizeHelper::M_regular, true}}) {
    // The markdown flag picks the text and isMarkdown together, so the sentence with bold and
    // formula marks goes with markdown turned on and the plain one with it off.
    entries.push_back({std::string("CoachInfo/") + s.name, [s, ring] {
                         return withCardManagers(CoachInfo(
                             {.text = s.markdown ? "La dérivée de $x^2$ est **$2x$**." : "Rien à réviser pour l'instant",
                              .textSize = s.size,
                              .secondaryText = s.secondary,
                              .bubbleLocation = BubbleLocation::bottom,
                              .pictureColor = tk::Color(0xFFE9E0FF),
                              .isMarkdown = s.markdown,
                              .pictureSize = 80,
                              .pictureGradient = ring}));
                       }});
  }
  // Plain passes no gradient and gradient passes the ring. The background colour, size and ring
  // width are the same in both, so the gradient is all that changes.
  for (const bool gradient : {false, true}) {
    entries.push_back({std::string("CoachCirclePicture/") + (gradient ? "gradient" : "plain"), [gradient, ring] {
                         return tk::Row({}, {CoachCirclePicture({.image = picture(Coach::dasko),
                                                                 .size = 80,
                                                                 .backgroundColor = tk::Color(0xFFE9E0FF),
                                                                 .gradient = gradient ? std::optional(ring) : std::nullopt,
                                                                 .ringWidth = 4})});
                       }});
  }
}

}  // namespace

// The order of the calls sets the order of the entries. Besides two folder cards per colour there
// are twenty-two: eleven content cards, three quiz badges and eight coach entries.
GalleryEntries cardEntries() {
  GalleryEntries entries;
  addContentCards(entries);
  addQuizBadges(entries);
  addFolderCards(entries);
  addCoach(entries);
  return entries;
}

}  // namespace quorvel::gallery
