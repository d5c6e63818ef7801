/*
 * Checks a locator that builds singletons at their first request, then the registrations the app
 * makes through it. The first tests use three small layers that write their names into a shared
 * log when constructed, so the order of building can be compared with the order of registering.
 * They also cover wiring mistakes and a builder that throws. The later tests run setupLocator over
 * recording platform services and count how often the backend client is read, which shows when a
 * repository is made and whether it is shared.
 */
#include "app/lib/domains/shared/locators/locator.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/auth/domain/services/auth_service.hpp"
#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"
#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/create_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/create_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memocard_group.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_review_sheet.hpp"
#include "app/lib/domains/shared/locators/setup_locator.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/test/support/backend_fixture.hpp"
#include "platform/ads/recording_meta_app_events.hpp"
#include "platform/ads/recording_tiktok_events.hpp"
#include "platform/plugins/recording_tracking_host.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"

namespace quorvel {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using BuildLog = std::vector<std::string>;

// Three layers, each logging when it is made.
struct Storage {
  explicit Storage(BuildLog& log) { log.push_back("Storage"); }
};
// Keeps the storage it was given, so a test can compare that pointer with the one the locator
// hands out.
struct Repository {
  Repository(BuildLog& log, std::shared_ptr<Storage> storage) : storage(std::move(storage)) {
    // The storage argument was complete before this body runs, so "Storage" is already in the log
    // when this entry is added.
    log.push_back("Repository");
  }
  std::shared_ptr<Storage> storage;
};
struct UseCase {
  UseCase(BuildLog& log, std::shared_ptr<Repository> repository) : repository(std::move(repository)) {
    log.push_back("UseCase");
  }
  std::shared_ptr<Repository> repository;
};
struct NeverRegistered {};

// Registered from the top down: the reverse of the order they must be made in.
void registerLayers(Locator& locator, BuildLog& log) {
  // The builders hold the log by reference and run at the first get, not here, so the log must
  // still be alive whenever a type may be built.
  locator.registerLazySingleton<UseCase>(
      [&log](Locator& l) { return std::make_shared<UseCase>(log, l.get<Repository>()); });
  locator.registerLazySingleton<Repository>(
      [&log](Locator& l) { return std::make_shared<Repository>(log, l.get<Storage>()); });
  locator.registerLazySingleton<Storage>([&log](Locator&) { return std::make_shared<Storage>(log); });
}

TEST(Locator, BuildsNothingAtSetupThenOneInstancePerTypeInTheOrderOfFirstUse) {
  Locator locator;
  BuildLog log;
  registerLayers(locator, log);
  // Registering must not run a builder: one that ran here would ask for a layer below it that has
  // no registration yet.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(locator.isBuilt<Storage>());

  // UseCase's builder asks for Repository, whose builder asks for Storage. The innermost
  // constructor finishes first, so the log reads Storage, Repository, UseCase although the
  // registrations came in the opposite order.
  auto useCase = locator.get<UseCase>();
  EXPECT_THAT(log, ElementsAre("Storage", "Repository", "UseCase"));
  EXPECT_EQ(locator.get<UseCase>(), useCase);
  // Comparing shared pointers compares addresses, so this proves that the layer injected into the
  // use case is the very instance a direct request returns.
  EXPECT_EQ(locator.get<Repository>(), useCase->repository);
  EXPECT_EQ(locator.get<Storage>(), useCase->repository->storage);
  EXPECT_EQ(log.size(), 3U);  // nothing made twice
}

TEST(Locator, AskingForAMiddleLayerFirstMakesOnlyWhatItNeeds) {
  Locator locator;
  BuildLog log;
  registerLayers(locator, log);
  locator.get<Repository>();
  EXPECT_THAT(log, ElementsAre("Storage", "Repository"));
  EXPECT_FALSE(locator.isBuilt<UseCase>());
  // The layers built above are reused here, so the log grows by one entry, from two to three.
  locator.get<UseCase>();
  EXPECT_THAT(log, ElementsAre("Storage", "Repository", "UseCase"));
}

// What a wiring mistake throws: std::logic_error naming the type.
std::string wiringError(const std::function<void()>& mistake) {
  // Returns the message so that one assertion can check both the exception's kind and its text. An
  // exception that is not a logic_error passes through and fails the calling test.
  try {
    mistake();
  } catch (const std::logic_error& error) {
    return error.what();
  }
  // This text holds neither the namespace nor a type name, so a mistake that goes unnoticed fails
  // the match below.
  return "nothing thrown";
}

TEST(Locator, WiringMistakesAreRefusedNamingTheType) {
  // Each mistake is a function of the locator, so it can be played on a fresh one that already
  // holds the three layers.
  struct Case {
    std::string name;
    std::function<void(Locator&)> mistake;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"second registration",
       [](Locator& l) { l.registerLazySingleton<Storage>([](Locator&) { return std::shared_ptr<Storage>(); }); },
       "Storage is already registered"},
      {"unknown type", [](Locator& l) { l.get<NeverRegistered>(); }, "NeverRegistered is not registered"},
      {"no builder", [](Locator& l) { l.registerLazySingleton<NeverRegistered>({}); }, "NeverRegistered has no builder"},
      {"builder giving nothing",
       [](Locator& l) {
         // Registration accepts this builder, since its null result can be seen only once it runs.
         // The error therefore comes from the get on the next line.
         l.registerLazySingleton<NeverRegistered>([](Locator&) { return std::shared_ptr<NeverRegistered>(); });
         l.get<NeverRegistered>();
       },
       "NeverRegistered has a builder that gave nothing"},
      {"cycle",
       [](Locator& l) {
         // The builder asks for its own type through the locator it is handed. The inner request
         // has to be refused, as it would otherwise enter the same builder again without end.
         l.registerLazySingleton<NeverRegistered>([](Locator& self) {
           self.get<NeverRegistered>();
           return std::make_shared<NeverRegistered>();
         });
         l.get<NeverRegistered>();
       },
       "NeverRegistered is needed by its own builder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Locator locator;
    BuildLog log;
    registerLayers(locator, log);
    // The types sit in an unnamed namespace, whose printed form differs between compilers. The
    // outer namespace and the bare type name are therefore matched as separate pieces.
    EXPECT_THAT(wiringError([&] { c.mistake(locator); }), AllOf(HasSubstr("quorvel::"), HasSubstr(c.expected)));
    // The first registration still serves.
    EXPECT_NE(locator.get<Storage>(), nullptr);
  }
}

TEST(Locator, ABuilderThatThrowsIsTriedAgainAtTheNextRequest) {
  Locator locator;
  int attempts = 0;
  locator.registerLazySingleton<Storage>([&attempts](Locator&) -> std::shared_ptr<Storage> {
    // The first call raises attempts to 1 and throws, the second raises it to 2 and returns a
    // Storage.
    if (++attempts == 1) throw std::runtime_error("not yet");
    static BuildLog log;
    return std::make_shared<Storage>(log);
  });
  // The builder's own exception type comes out of get, not a logic_error, and the failed build
  // does not count as built.
  EXPECT_THROW(locator.get<Storage>(), std::runtime_error);
  EXPECT_FALSE(locator.isBuilt<Storage>());
  EXPECT_NE(locator.get<Storage>(), nullptr);
  EXPECT_EQ(attempts, 2);
}

// The app's registrations, over a client that no builder may touch before
// its type is asked for.
struct SetupLocatorTest : testing::BackendFixture {
  Locator locator;
  // Raised by the client function given to setupLocator, so it tells how many times builders have
  // asked for the client.
  int clientReads = 0;
  // The fixture keeps its own pointers to these recorders, so a test can read what the services
  // did to them after the locator has taken its share.
  std::shared_ptr<platform::ads::RecordingTikTokEvents> tiktok = std::make_shared<platform::ads::RecordingTikTokEvents>();
  std::shared_ptr<platform::ads::RecordingMetaAppEvents> meta = std::make_shared<platform::ads::RecordingMetaAppEvents>();
  std::shared_ptr<platform::plugins::RecordingTrackingHost> tracking =
      std::make_shared<platform::plugins::RecordingTrackingHost>();

  void SetUp() override {
    // The client goes in as a function, which lets setup finish without reading it. The function
    // captures this fixture, which also owns the locator.
    setupLocator(locator, {.client =
                               [this] {
                                 ++clientReads;
                                 return client();
                               },
                           .apple = std::make_shared<platform::signin::RecordingAppleSignIn>(),
                           .google = std::make_shared<platform::signin::RecordingGoogleSignIn>(),
                           .googleSettings = {"app-client-id", "server-client-id"},
                           .tiktokEvents = tiktok,
                           .metaAppEvents = meta,
                           .tracking = tracking});
  }
};

TEST_F(SetupLocatorTest, RegistersEveryRowLazily) {
  // Pairing the name with the result lets a failure print which registration is missing.
  const std::vector<std::pair<std::string, bool>> registered{
      {"ReviewSheetsRepository", locator.isRegistered<ReviewSheetsRepository>()},
      {"UserRepository", locator.isRegistered<UserRepository>()},
      {"AdsTrackingService", locator.isRegistered<AdsTrackingService>()},
      {"AuthService", locator.isRegistered<AuthService>()},
      {"DeleteMemocardGroup", locator.isRegistered<DeleteMemocardGroup>()},
      {"UpdateReviewSheet", locator.isRegistered<UpdateReviewSheet>()},
      {"CreateQuiz", locator.isRegistered<CreateQuiz>()},
      {"UpdateQuiz", locator.isRegistered<UpdateQuiz>()},
      {"DeleteQuiz", locator.isRegistered<DeleteQuiz>()},
      {"CreateMemoCard", locator.isRegistered<CreateMemoCard>()},
      {"UpdateMemoCard", locator.isRegistered<UpdateMemoCard>()},
      {"DeleteMemoCard", locator.isRegistered<DeleteMemoCard>()},
  };
  for (const auto& [name, isRegistered] : registered) EXPECT_TRUE(isRegistered) << name;
  EXPECT_EQ(clientReads, 0);
  EXPECT_FALSE(locator.isBuilt<ReviewSheetsRepository>());
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(SetupLocatorTest, TheSheetUseCasesShareOneRepositoryMadeAtTheFirstOfThem) {
  // UpdateReviewSheet needs the sheets repository, so asking for it builds that repository and
  // reads the client once.
  auto update = locator.get<UpdateReviewSheet>();
  EXPECT_TRUE(locator.isBuilt<ReviewSheetsRepository>());
  EXPECT_EQ(clientReads, 1);
  locator.get<CreateQuiz>();
  locator.get<DeleteMemocardGroup>();
  locator.get<DeleteMemoCard>();
  EXPECT_EQ(clientReads, 1);  // the same repository under every use case
  EXPECT_EQ(locator.get<UpdateReviewSheet>(), update);
  EXPECT_FALSE(locator.isBuilt<UserRepository>());

  EXPECT_NE(locator.get<AuthService>(), nullptr);
  EXPECT_NE(locator.get<UserRepository>(), nullptr);
  // AuthService and UserRepository together add two reads to the one made for the sheets.
  EXPECT_EQ(clientReads, 3);
  EXPECT_TRUE(http->requests().empty());  // building never calls the backend

  // The ads service is only made: its start is the program entry's call.
  EXPECT_NE(locator.get<AdsTrackingService>(), nullptr);
  // Runs whatever building may have queued on the loop, so that a delayed start of the ads service
  // would show in the logs checked next.
  loop.runUntilIdle();
  EXPECT_TRUE(tiktok->log->empty());
  EXPECT_TRUE(meta->log->empty());
  EXPECT_EQ(tracking->statusReads, 0);
}

TEST_F(SetupLocatorTest, ASecondSetupIsRefused) {
  // The fixture has already set this locator up, so its types are taken. The refusal is the same
  // kind of error as for any second registration, a logic_error.
  EXPECT_THROW(setupLocator(locator, {.client = [this] { return client(); }}), std::logic_error);
}

}  // namespace
}  // namespace quorvel
