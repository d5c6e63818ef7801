// The generation card frame in the looks of its feature states, and the mini
// player card current or not, playing or not, with its placeholder.
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/main/modules/player/player_manager.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"
#include "app/lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card_placeholder.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "platform/audio/recording_audio_player.hpp"
#include "platform/audio/recording_audio_session.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::gallery {

namespace {

using namespace std::chrono_literals;

// The value from which the getters of the status below choose their answers. A new state needs a
// look in each of them and a row in addGenerationCards.
enum class GalleryGenerationState { notStarted, inProgress, failed };

// A feature's status in each of its looks, as the study modes draw theirs.
class GalleryGenerationStatus final : public FeatureGenerationCardStatus {
 public:
  explicit GalleryGenerationStatus(GalleryGenerationState state) : _state(state) {}

  // Only failed has its own colours. The other two states share one gradient, so they are told
  // apart by their blocks and by the alignment of their texts.
  FeatureGenerationCardDecoration getGradientBoxDecoration(tk::BuildContext&) const override {
    const bool failed = _state == GalleryGenerationState::failed;
    return {.gradient = tk::LinearGradient{.begin = tk::Alignment::topLeft(),
                                           .end = tk::Alignment::bottomRight(),
                                           .colors = failed ? std::vector<tk::Color>{tk::Color(0xFFEC4726),
                                                                                     tk::Color(0xFFFFA360)}
                                                            : std::vector<tk::Color>{tk::Color(0xFFC1A6FF),
                                                                                     tk::Color(0xFF97C0FF)}},
            .borderRadius = tk::BorderRadius::circular(16)};
  }
  // Gives an image only before generation starts. The other states return null, so code that lays
  // out the blocks has to accept a missing one.
  tk::WidgetPtr getImageBlock(tk::BuildContext&) const override {
    if (_state != GalleryGenerationState::notStarted) return nullptr;
    return tk::SvgPicture::asset(CustomImages::iconMagic(), {.width = 40, .height = 40});
  }
  // Only inProgress has a spinner. No state therefore returns both an image and a spinner, and
  // failed returns neither.
  tk::WidgetPtr getLeadingBlock() const override {
    if (_state != GalleryGenerationState::inProgress) return nullptr;
    return tk::SizedBox({.width = 20, .height = 20},
                        tk::CircularProgressIndicator({.strokeWidth = 2, .color = tk::Color(0xFF161614)}));
  }
  // Texts start at the edge in the one state that has a leading spinner, and are centred in the
  // two that have none.
  tk::CrossAxisAlignment getTextsAlignment() const override {
    return _state == GalleryGenerationState::inProgress ? tk::CrossAxisAlignment::start
                                                        : tk::CrossAxisAlignment::center;
  }
  tk::WidgetPtr getTitleBlock(tk::BuildContext&) const override {
    // The last branch takes whatever is neither notStarted nor inProgress, so a state added to the
    // enum would read as a failure until it gets a branch of its own.
    const char* title = _state == GalleryGenerationState::notStarted  ? "Quiz"
                        : _state == GalleryGenerationState::inProgress ? "Generating your quiz"
                                                                       : "The quiz could not be generated";
    return tk::Text(title, CustomTextStyles::body({.color = tk::Color(0xFF161614),
                                                   .fontSize = BodyFontSizeHelper::L_bold}));
  }
  tk::WidgetPtr getDescriptionBlock(tk::BuildContext&) const override {
    // With this early return, inProgress carries just its spinner and title. Two states are left
    // for the conditional below: notStarted gets the invitation and failed the advice to retry.
    if (_state == GalleryGenerationState::inProgress) return nullptr;
    return tk::Text(_state == GalleryGenerationState::notStarted ? "Test yourself on this sheet in 10 questions"
                                                                 : "Try again in a few minutes",
                    CustomTextStyles::body({.color = tk::Color(0xFF8A8A86),
                                            .fontSize = BodyFontSizeHelper::S_medium}),
                    {.textAlign = tk::TextAlign::center});
  }
  // The buttons have empty callbacks, so a press leaves the card in the state its entry was made
  // for.
  tk::WidgetPtr getAdditionalBlock(tk::BuildContext&) const override {
    switch (_state) {
      case GalleryGenerationState::notStarted:
        return ClassicButton({.text = "Generate", .onPressed = [] {}});
      case GalleryGenerationState::failed:
        // The row holds a single child and is there to centre it.
        return tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center},
                       {SmallButton({.text = "Try again", .onTap = [] {}})});
      case GalleryGenerationState::inProgress:
        return nullptr;
    }
    // Reached only if _state holds none of the listed values. It gives the function a result on
    // that path too.
    return nullptr;
  }

 private:
  // Set once by the constructor and read by const getters, so a status keeps its look for life.
  // Another look needs another object.
  GalleryGenerationState _state;
};

// Adds one entry per state, then one without a status. The names are spelled out in the table, so
// a state missing from it gets no page.
void addGenerationCards(GalleryEntries& entries) {
  const std::pair<GalleryGenerationState, const char*> states[] = {
      {GalleryGenerationState::notStarted, "notStarted"},
      {GalleryGenerationState::inProgress, "inProgress"},
      {GalleryGenerationState::failed, "failed"},
  };
  for (const auto& named : states) {
    // A local copy for the lambda to capture by value. The builder is kept in entries and outlives
    // this function, so a reference to the table row would be left dangling.
    const GalleryGenerationState state = named.first;
    entries.push_back({std::string("FeatureGenerationCard/") + named.second, [state] {
                         return tk::WidgetPtr(
                             FeatureGenerationCard::make(std::make_shared<GalleryGenerationStatus>(state), [] {}));
                       }});
  }
  // Passes null as the status, so this page shows what the card does when no feature supplies one.
  entries.push_back({"FeatureGenerationCard/baseStatus", [] {
                       return tk::WidgetPtr(FeatureGenerationCard::make(nullptr, [] {}));
                     }});
}

// How far galleryPlayer takes its player: none stops before loading, loaded stops after it, and
// playing goes on to start the track.
enum class GalleryTrack { none, loaded, playing };

// A player over the recording audio fakes, with sheet 42's podcast loaded or playing.
std::shared_ptr<PlayerManager> galleryPlayer(GalleryTrack track) {
  auto player = std::make_shared<PlayerManager>(std::make_shared<platform::audio::RecordingAudioPlayer>(),
                                                std::make_shared<platform::audio::RecordingAudioSession>());
  // Leaving before loadTrack gives a manager that was never handed a track, which is what the
  // notCurrent entry needs.
  if (track == GalleryTrack::none) return player;
  ReviewSheet::Fields sheet;
  // This id and the generated origin passed to loadTrack match the trackKey in miniPlayer,
  // "42:generated". Change them together, or the card and the player will speak of different
  // tracks.
  sheet.id = 42;
  sheet.name = "La photosynthese";
  // The fakes answer at once, so both are done when they return.
  player->loadTrack(FolderColor::evian, PodcastOrigin::generated, ReviewSheet(std::move(sheet)), "https://audio/42.mp3")
      .ignore();
  // Has to come after loadTrack, which gives the player the track to start.
  if (track == GalleryTrack::playing) player->play().ignore();
  return player;
}

// The player's state and the isPlaying flag are separate arguments and nothing here ties them
// together, so each caller chooses the pair. The fixed times give 12:34 for 754 seconds and 4:43
// for 283 seconds, so the track stands at about 38 percent.
tk::WidgetPtr miniPlayer(GalleryTrack track, bool isPlaying, FolderColor color) {
  // Each call makes a new player and places it above the card, where the card can look it up. No
  // playback state passes from one page to another.
  return tk::ProviderScope({tk::Provide<PlayerManager>::value(galleryPlayer(track))},
                           MiniPlayerCard({.title = "AI podcast",
                                           .subtitle = "Lundi 4 mars",
                                           .duration = 754s,
                                           .position = 283s,
                                           .isPlaying = isPlaying,
                                           .folderColor = color,
                                           .trackKey = "42:generated",
                                           .onLoad = [] { return tk::Future<void>::value(); },
                                           .onMenu = [](bool) {}}));
}

void addMiniPlayers(GalleryEntries& entries) {
  // isPlaying is true here although the player has no track, so flag and player disagree. The two
  // entries that follow keep them in step.
  entries.push_back({"MiniPlayerCard/notCurrent", [] {
                       return miniPlayer(GalleryTrack::none, true, FolderColor::lavanda);
                     }});
  entries.push_back({"MiniPlayerCard/currentPaused", [] {
                       return miniPlayer(GalleryTrack::loaded, false, FolderColor::evian);
                     }});
  entries.push_back({"MiniPlayerCard/currentPlaying", [] {
                       return miniPlayer(GalleryTrack::playing, true, FolderColor::mandarin);
                     }});
  // Built without a ProviderScope, so the placeholder must not come to depend on a PlayerManager
  // above it.
  entries.push_back({"MiniPlayerCardPlaceholder/cucumber", [] {
                       return tk::WidgetPtr(MiniPlayerCardPlaceholder(FolderColor::cucumber));
                     }});
}

}  // namespace

// The order of the calls is the order of the entries in the returned list. No widget or player
// exists yet at this point, only the builders that will make them.
GalleryEntries mediaEntries() {
  GalleryEntries entries;
  addGenerationCards(entries);
  addMiniPlayers(entries);
  return entries;
}

}  // namespace quorvel::gallery
