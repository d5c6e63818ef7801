/*
 * Builds the gallery pages for the study widgets: flash cards, quiz cards, session progress bars,
 * the learning week, quiz points and status rows. Helpers hold the sample content and the space
 * each widget needs, and the list at the end gives every state its name. The progress bars and the
 * week are placed under a ProviderScope with a manager made for that page, filled or configured
 * before it is handed over. This happens when an entry's builder runs, so pages share no manager
 * or card.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/blocks/flash_quiz_points.hpp"
#include "app/lib/domains/shared/ui/components/blocks/learning_days_week.hpp"
#include "app/lib/domains/shared/ui/components/cards/flash_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/quizz_card.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/open_questions_progress_bar.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/qcm_progress_bar.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/row_text_progression_block.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel::gallery {

namespace {

// A backend client that is never asked anything: the gallery's managers only
// hold what the entries put in them.
std::shared_ptr<platform::supabase::SupabaseClient> studyGalleryClient() {
  platform::supabase::SupabaseClientOptions options;
  // There is no session to renew here, so the client is told not to refresh tokens by itself.
  options.auth.autoRefreshToken = false;
  // The result of make is dereferenced unchecked, so these literals must stay acceptable to it.
  // The host lies in the reserved invalid domain, which never resolves, and the in-memory store
  // keeps preferences off the disk.
  return std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("https://gallery.invalid", "gallery", false), nullptr, nullptr,
      std::make_shared<tk::InMemoryPreferencesStore>(), options);
}

// The two session bars over a manager whose history holds these answers.
tk::WidgetPtr studyGalleryBars(std::vector<bool> answers, int index) {
  auto sheets = ReviewSheetsManager::create({.client = studyGalleryClient()});
  // Each answer goes into both histories, so the two bars show the same session. With {true,
  // false, true, false} and index 4, four cards are answered, right and wrong in turn, and the
  // fifth of eight is current.
  for (bool right : answers) {
    SheetQCMCardHistoric qcm;
    qcm.isCorrect = right;
    sheets->sheetQCMHistoric().quizCards.push_back(qcm);
    SheetOpenQuestionsCardHistoric open;
    open.isCorrect = right;
    sheets->sheetOpenQuestionsHistoric().quizCards.push_back(open);
  }
  const tk::Color dark{0xFFC1A6FF};
  // The histories must be complete by now: sheets is moved into the scope and must not be used
  // afterwards.
  return tk::ProviderScope({tk::Provide<ReviewSheetsManager>::value(std::move(sheets))},
                           tk::Padding(tk::EdgeInsets::all(16),
                                       tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                                                  {QCMProgressBar({.count = 8, .currentIndex = index, .color = dark}),
                                                   tk::SizedBox({.height = 32}),
                                                   OpenQuestionsProgressBar({.count = 8, .currentIndex = index, .color = dark})})));
}

// The user manager gets a recoverSession that returns a ready future, so no stored session is
// looked for. The options pass straight to the widget and are all that differs between the three
// week entries.
tk::WidgetPtr studyGalleryWeek(LearningDaysWeekOptions options) {
  // The day names as the French app shows them.
  auto users = UserManager::create({.client = studyGalleryClient(),
                                    .recoverSession = [] { return tk::Future<void>::value(); },
                                    .translate = [](std::string_view key) {
                                      // Two string views cannot be joined with +, so the key is
                                      // first copied into a string.
                                      const std::string k(key);
                                      // Searching backwards from position 0 can match only at the
                                      // very start, so this is a test for the prefix. The key
                                      // days_lundi gives "l" plus "undi", that is lundi, and a key
                                      // without the prefix comes back unchanged.
                                      return k.rfind("days_", 0) == 0 ? k.substr(5, 1) + k.substr(6) : k;
                                    }});
  return tk::ProviderScope({tk::Provide<UserManager>::value(std::move(users))},
                           tk::Padding(tk::EdgeInsets::all(16), LearningDaysWeek(options)));
}

// The type is optional, but the one call, in studyGalleryFace, relies on the default.
MemoCard studyGalleryMemoCard(std::optional<MemoCardType> type = MemoCardType::definition) {
  return MemoCard("m1", "Qu'est-ce que la photosynthèse ?",
                  "La transformation de l'énergie lumineuse en énergie chimique par les plantes, qui fixent le "
                  "dioxyde de carbone et libèrent du dioxygène.",
                  type);
}

// An empty question, the default, selects the stock memo card. Any other text makes a concept card
// with that question and a one-word answer.
tk::WidgetPtr studyGalleryFace(bool isBack, FlashCardType type, bool isActive, std::string question = {}) {
  // The test for emptiness is complete before either branch starts, so question is still whole
  // when it is checked and is moved only afterwards.
  MemoCard card = question.empty() ? studyGalleryMemoCard()
                                   : MemoCard("m2", std::move(question), "Réponse.", MemoCardType::concept_);
  tk::WidgetPtr face = FlashCard({.memoCard = std::move(card), .isBack = isBack, .type = type, .isActive = isActive});
  // Large faces get a fixed height, while small ones are left to size themselves. The padding is
  // added outside this box, so a large page takes 480 + 2 * 16 = 512 in height.
  if (type == FlashCardType::large) face = tk::SizedBox({.height = 480}, std::move(face));
  return tk::Padding(tk::EdgeInsets::all(16), std::move(face));
}

// Makes a question with three answers, of which only the first is marked right.
FlashQuizzItem studyGalleryQuizItem(bool withFolder) {
  // folderId is 3 with or without the folder object, so the withoutFolder page shows an item that
  // knows its folder's id but has no folder to draw from.
  FlashQuizzItem item{.id = "q1",
                      .folderId = 3,
                      .question = "Quelle est la dérivée de $x^2$ ?",
                      .answers = {QuizItemAnswer("a", "$2x$", true), QuizItemAnswer("b", "$x$", false),
                                  QuizItemAnswer("c", "$x^3/3$", false)}};
  // The id repeats folderId above, so that both speak of the same folder.
  if (withFolder) item.folder = ReviewSheetFolder(3, "2025-01-01T00:00:00Z", "Mathématiques", "cucumber", "folder");
  return item;
}

}  // namespace

GalleryEntries studyEntries() {
  using S = RowTextProgressionBlockStatus;
  // The arguments of studyGalleryFace read isBack, type, isActive: smallBack is (true, small,
  // true) and largeFrontInactive is (false, large, false).
  GalleryEntries entries{
      {"FlashCard/smallFront", [] { return studyGalleryFace(false, FlashCardType::small, true); }},
      {"FlashCard/smallBack", [] { return studyGalleryFace(true, FlashCardType::small, true); }},
      {"FlashCard/smallFrontInactive", [] { return studyGalleryFace(false, FlashCardType::small, false); }},
      {"FlashCard/largeFront", [] { return studyGalleryFace(false, FlashCardType::large, true); }},
      {"FlashCard/largeBack", [] { return studyGalleryFace(true, FlashCardType::large, true); }},
      {"FlashCard/largeFrontInactive", [] { return studyGalleryFace(false, FlashCardType::large, false); }},
      {"FlashCard/smallFrontScrolling",
       [] {
         // The only entry with its own question, one long enough to make the small card scroll.
         // Passing it also switches the page from the stock card to the concept card.
         return studyGalleryFace(false, FlashCardType::small, true,
                                 "Citez les étapes de la photosynthèse, les organites où elles ont lieu, les molécules "
                                 "qui y entrent et en sortent, et le rôle de la lumière à chaque étape...");
       }},
      // The card fills the page it is placed on.
      {"QuizzCard/withFolder",
       [] { return tk::SizedBox({.height = 640}, QuizzCard({.item = studyGalleryQuizItem(true)})); }},
      {"QuizzCard/withoutFolder",
       [] { return tk::SizedBox({.height = 640}, QuizzCard({.item = studyGalleryQuizItem(false)})); }},
      {"ProgressBars/firstQuestion", [] { return studyGalleryBars({}, 0); }},
      {"ProgressBars/wrongAnswers", [] { return studyGalleryBars({true, false, true, false}, 4); }},
      {"LearningDaysWeek/streak", [] { return studyGalleryWeek({.streakStyle = true, .whiteMarks = false}); }},
      {"LearningDaysWeek/plainWhiteMarks", [] { return studyGalleryWeek({.streakStyle = false, .whiteMarks = true}); }},
      {"LearningDaysWeek/plain", [] { return studyGalleryWeek({.streakStyle = false, .whiteMarks = false}); }},
      {"FlashQuizPoints/empty", [] { return tk::Center(FlashQuizPoints({.points = 0, .percent = 0})); }},
      {"FlashQuizPoints/points", [] { return tk::Center(FlashQuizPoints({.points = 12, .percent = 0.6})); }},
  };
  // Pairs each status with its entry name by hand, so a status added to the enum needs a row here
  // to be seen.
  const std::vector<std::pair<std::string, S>> statuses{
      {"success", S::success}, {"loading", S::loading}, {"pending", S::pending}, {"error", S::error}};
  for (const auto& [name, status] : statuses) {
    // The init capture copies the status out of the structured binding. The builder then does not
    // depend on the local vector, which is gone once this function returns.
    entries.push_back({"RowTextProgressionBlock/" + name, [status = status] {
                         return tk::WidgetPtr(tk::Padding(
                             tk::EdgeInsets::all(16),
                             RowTextProgressionBlock({.text = "Analyse du sujet", .status = status})));
                       }});
  }
  return entries;
}

}  // namespace quorvel::gallery
