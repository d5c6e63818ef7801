/*
 * Shows one track's title, time and progress, and turns taps into calls on the shared
 * PlayerManager. build compares the player's track key with the card's own and feeds stopped
 * values to the widgets when they differ. The tap actions make that comparison afresh and, for a
 * track that is not current, run the card's load before they open the player or play. Actions run
 * as spawned coroutines that nobody awaits, so load, play, pause and seek errors are caught and
 * recorded inside them.
 */
#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card.hpp"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/main/modules/player/player_illu.hpp"
#include "app/lib/domains/main/modules/player/player_manager.hpp"
#include "app/lib/domains/main/modules/player/player_view.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/play_pause_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/duration_formatting.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// White at alpha 140, about 55 percent.
constexpr tk::Color kMiniPlayerSubtitleColor{0x8CFFFFFF};
// White at alpha 82, about 32 percent.
constexpr tk::Color kMiniPlayerTimeColor{0x52FFFFFF};
constexpr tk::Color kMiniPlayerMenuColor{0x7DFFFFFF};  // white at alpha 125
constexpr tk::Color kMiniPlayerButtonBorder{0x29FFFFFF};  // white at opacity 0.16

class MiniPlayerCardState final : public tk::State<MiniPlayerCard> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    // watch subscribes the card to the player, so a change of current track that the player
    // announces rebuilds it; the handlers below use read instead.
    const PlayerManager& player = context.watch<PlayerManager>();
    const bool isCurrent = player.trackKey() == o.trackKey;
    // A card that is not current reads as a stopped track at its start.
    const std::chrono::milliseconds position = isCurrent ? o.position : std::chrono::milliseconds{0};
    const std::chrono::milliseconds duration = isCurrent ? o.duration : std::chrono::milliseconds{0};
    const bool playing = isCurrent && o.isPlaying;

    // The callback stays empty unless this track is current, since a seek from another card would
    // move the wrong track. The duration is captured by value, so a drag is scaled by the same
    // length the bar was drawn with.
    tk::Callback<void(double)> onSeek;
    if (isCurrent) onSeek = [this, duration](double v) { seek(v, duration); };
    tk::WidgetPtr bar = tk::Slider({.value = MiniPlayerCard::progress(position, duration),
                                    .onChanged = onSeek,
                                    .activeColor = tk::Color(PlayerIllu::mainColor(o.folderColor)),
                                    .inactiveColor = CustomTokens::layoutSurfaceNormal(context).withAlpha(35),
                                    .trackHeight = 4,
                                    .showThumb = false});
    tk::WidgetPtr timeAndBar = tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
        {tk::Text(DurationFormatting::toMinutesSeconds(position),
                  CustomTextStyles::body({.color = kMiniPlayerTimeColor, .fontSize = BodyFontSizeHelper::S_medium})),
         tk::SizedBox({.height = 4}), bar});
    tk::WidgetPtr button = PlayPauseButton({.isPlaying = playing,
                                            .size = 35,
                                            .iconSize = 20,
                                            .borderWidth = 4,
                                            .backgroundColor = tk::colors::white,
                                            .borderColor = kMiniPlayerButtonBorder,
                                            .onTap = [this] { playOrPause(); }});
    tk::WidgetPtr content = tk::Column(
        {.mainAxisAlignment = tk::MainAxisAlignment::end, .crossAxisAlignment = tk::CrossAxisAlignment::start},
        {
            tk::Text(o.title,
                     CustomTextStyles::body({.color = CustomTokens::layoutSurfaceLowUnaffected(context),
                                             .fontSize = BodyFontSizeHelper::L_bold,
                                             .lineHeight = 1.3}),
                     {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis}),
            tk::SizedBox({.height = 4}),
            tk::Text(o.subtitle, CustomTextStyles::body({.color = kMiniPlayerSubtitleColor,
                                                         .fontSize = BodyFontSizeHelper::S_medium})),
            tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::end},
                    {tk::Expanded(timeAndBar), tk::SizedBox({.width = 16}), button}),
        });
    // onMenu is copied into the handler, so the tap does not go through this state. The false
    // tells the receiver that the request comes from the card.
    tk::WidgetPtr menu = tk::Positioned(
        {.top = 0.0, .right = 0.0},
        tk::GestureDetector({.onTap = [onMenu = o.onMenu] {
                               if (onMenu) onMenu(false);
                             },
                             .behavior = tk::HitTestBehavior::opaque},
                            // The icon's own 24 x 24, stated so the tap area never hangs on the asset's decoding.
                            tk::SvgPicture::asset(CustomImages::iconMenuHorizontal(),
                                                  {.width = 24, .height = 24, .color = kMiniPlayerMenuColor})));

    // The same playing flag drives the illustration and the button, so the two agree. The
    // illustration's 92 is the frame's height of 124 less the padding of 16 above and below.
    return tk::GestureDetector(
        {.onTap = [this] { tk::spawn(openPlayer()); }, .behavior = tk::HitTestBehavior::opaque},
        MiniPlayerCard::frame(o.folderColor, tk::Row({
                    PlayerIllu({.size = 92,
                                .idleHeight = 70,
                                .playingHeight = 65,
                                .expand = false,
                                .isPlaying = playing,
                                .folderColor = o.folderColor}),
                    tk::SizedBox({.width = 16}),
                    tk::Expanded(tk::Stack({.fit = tk::StackFit::expand, .clip = tk::ClipBehavior::none},
                                           {content, menu})),
                })));
  }

 private:
  // Reads the key without subscribing, as suits a call from a handler, and compares it with the
  // widget's present options rather than those of an earlier build.
  bool isCurrentNow() { return context().read<PlayerManager>().trackKey() == widget().options().trackKey; }

  // Runs the card's load; a failure is recorded and answers false, so the
  // caller neither opens nor plays anything.
  static tk::Future<bool> loadTrack(std::function<tk::Future<void>()> onLoad) {
    if (!onLoad) co_return false;  // nothing can make this track current
    try {
      // onLoad is a by-value parameter, so the coroutine keeps its own copy through this wait even
      // if the card is rebuilt or removed.
      co_await onLoad();
      co_return true;
    } catch (...) {
      const std::string text = tk::describeException(std::current_exception());
      tk::Log::console("(([ERROR] MiniPlayerCard->onLoad : {}", text);
      AnalyticsManager::instance().logError("mini_player_load_error: " + text);
    }
    co_return false;
  }

  // The action names the event too: \"pause\" is recorded as mini_player_pause_error.
  static void recordPlayerError(const char* action, std::exception_ptr error) {
    const std::string text = tk::describeException(error);
    tk::Log::console("(([ERROR] MiniPlayerCard->{} : {}", action, text);
    AnalyticsManager::instance().logError(std::string("mini_player_") + action + "_error: " + text);
  }

  // This coroutine reads members after a wait, so it first retains the state; without that, the
  // state could be destroyed while the track loads.
  tk::Future<void> openPlayer() {
    auto self = retain(this);
    // A track that is already current skips the load, as the second test is not evaluated. A
    // failed or absent load ends here.
    if (!isCurrentNow() && !co_await loadTrack(widget().options().onLoad)) co_return;
    // The card may have gone while its track loaded: then nothing opens.
    if (!mounted()) co_return;
    // Read after the load to get the latest options, and copied because the sheet may outlive the
    // card. The true passed below marks the request as coming from the full-screen player.
    const auto onMenu = widget().options().onMenu;
    tk::spawn(tk::showModalBottomSheet<bool>(context(),
                                   {.builder =
                                        [onMenu](tk::BuildContext&) {
                                          return tk::WidgetPtr(PlayerView([onMenu] {
                                            if (onMenu) onMenu(true);
                                          }));
                                        },
                                    .isScrollControlled = true,
                                    .name = "player"}));
  }

  // Everything taken from the widget or context is read here, before any wait; the static
  // coroutines then work on their own copies and do not need the card.
  void playOrPause() {
    const auto& o = widget().options();
    const bool isCurrent = isCurrentNow();
    auto player = context().readShared<PlayerManager>();
    // The widget's isPlaying counts only for the current track, so a tap on any other card loads
    // and plays, whatever that flag says.
    if (isCurrent && o.isPlaying) {
      tk::spawn(pauseGuarded(std::move(player)));
    } else {
      // A current but paused track passes no load and mustLoad false, and so goes straight to
      // play. The flag is needed because loadTrack answers false to an empty onLoad, which would
      // stop a paused track from resuming.
      tk::spawn(loadAndPlay(std::move(player), isCurrent ? nullptr : o.onLoad, !isCurrent));
    }
  }

  // The shared pointer keeps the player alive until the pause has finished.
  static tk::Future<void> pauseGuarded(std::shared_ptr<PlayerManager> player) {
    try {
      co_await player->pause();
    } catch (...) {
      recordPlayerError("pause", std::current_exception());
    }
  }

  static tk::Future<void> loadAndPlay(std::shared_ptr<PlayerManager> player,
                                      std::function<tk::Future<void>()> onLoad, bool mustLoad) {
    // loadTrack records its own failure, so the try below covers play alone and an error is not
    // reported twice.
    if (mustLoad && !co_await loadTrack(std::move(onLoad))) co_return;
    try {
      co_await player->play();
    } catch (...) {
      recordPlayerError("play", std::current_exception());
    }
  }

  // Turns the bar's 0 to 1 value into whole milliseconds, rounding halves up: 0.5 of 61001 ms is
  // 30500.5, which becomes 30501.
  void seek(double value, std::chrono::milliseconds duration) {
    auto player = context().readShared<PlayerManager>();
    const auto target = std::chrono::milliseconds(std::llround(value * static_cast<double>(duration.count())));
    tk::spawn(seekGuarded(std::move(player), target));
  }

  static tk::Future<void> seekGuarded(std::shared_ptr<PlayerManager> player, std::chrono::milliseconds target) {
    try {
      co_await player->seek(target);
    } catch (...) {
      recordPlayerError("seek", std::current_exception());
    }
  }
};

}  // namespace

// The height is fixed, so content placed here has 124 - 2 x 16 = 92 to fill; a change to the
// height or padding also affects the 92 blocks used by the callers.
tk::WidgetPtr MiniPlayerCard::frame(FolderColor folderColor, tk::WidgetPtr content) {
  const FolderGradient gradient = PlayerView::pageGradient(folderColor);
  return tk::Box({.height = kHeight,
                  .padding = tk::EdgeInsets::all(16),
                  .gradient = tk::LinearGradient{.begin = tk::Alignment::topCenter(),
                                                 .end = tk::Alignment::bottomCenter(),
                                                 .colors = {tk::Color(gradient.top), tk::Color(gradient.bottom)}},
                  .borderRadius = tk::BorderRadius::circular(16)},
                 std::move(content));
}

// 30000 of 120000 ms gives 0.25. Past the guard, the position is above 0 and below the duration,
// so the duration cannot be 0 in the division; an unknown length of 0 answers 0.
double MiniPlayerCard::progress(std::chrono::milliseconds position, std::chrono::milliseconds duration) {
  if (position.count() <= 0 || position >= duration) return 0;
  return static_cast<double>(position.count()) / static_cast<double>(duration.count());
}

std::shared_ptr<tk::StateBase> MiniPlayerCard::createState() const { return std::make_shared<MiniPlayerCardState>(); }

}  // namespace quorvel
