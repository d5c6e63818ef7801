// Primary buttons in every look and state, and the secondary and icon buttons.
#include <functional>
#include <string>
#include <utility>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/add_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/bottom_sheet_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/circle_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/circle_icon_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/detail_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/dotted_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/gradient_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/play_pause_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/rounded_little_icon_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/underline_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::gallery {

namespace {

// An entry's function takes no arguments, while the theme colours of CustomTokens need a
// BuildContext. The Builder bridges the two: it keeps the function passed in and hands it a
// context when the widget is built, so colours are looked up at that point and not when the entry
// list is put together.
tk::WidgetPtr themedButton(std::function<tk::WidgetPtr(tk::BuildContext&)> build) {
  return tk::Builder(std::move(build));
}

// The looks meant for dark or busy backgrounds are shown on one.
tk::WidgetPtr backdropFor(ClassicButtonType type, tk::WidgetPtr button) {
  // Only the surroundings depend on the type; the button itself passes through unchanged. Each
  // case returns at once, so the button is moved at most once. The panel colours are literals and
  // not theme tokens, so the panels look the same whichever theme the gallery shows.
  switch (type) {
    case ClassicButtonType::tertiary:
      return tk::Box({.padding = tk::EdgeInsets::all(16),
                      .color = tk::Color(0xFF161614),
                      .borderRadius = tk::BorderRadius::circular(16)},
                     std::move(button));
    // This look gets a pattern image where the other two panels have a flat colour, so what shows
    // through the button is visible.
    case ClassicButtonType::transparent:
      return tk::Box({.padding = tk::EdgeInsets::all(16),
                      .image = tk::DecorationImage{.asset = CustomImages::patternGradient()},
                      .borderRadius = tk::BorderRadius::circular(16)},
                     std::move(button));
    case ClassicButtonType::secondary:
      // Black on black in the dark theme: the secondary look is for light surfaces.
      return tk::Box({.padding = tk::EdgeInsets::all(16),
                      .color = tk::Color(0xFFFBFAF8),
                      .borderRadius = tk::BorderRadius::circular(16)},
                     std::move(button));
    // Primary and small end up here and are shown without a panel. A type added to the enum later
    // would land here too, without a compiler warning about a missing case, so decide then whether
    // it needs a backdrop.
    default:
      return button;
  }
}

// Crosses five types with three states for fifteen entries, then adds three single ones for
// options the grid does not cover: width, icons and colours given by the caller. That makes
// eighteen in all.
void addClassicButtons(GalleryEntries& entries) {
  const std::pair<ClassicButtonType, const char*> types[] = {
      {ClassicButtonType::primary, "primary"},     {ClassicButtonType::secondary, "secondary"},
      {ClassicButtonType::tertiary, "tertiary"},   {ClassicButtonType::small, "small"},
      {ClassicButtonType::transparent, "transparent"},
  };
  struct State {
    const char* name;
    bool isEnabled;
    bool isLoading;
  };
  // The state names start with a capital because they are appended to the type name: small and
  // Loading give "ClassicButton/smallLoading". The loading row leaves isEnabled true, so it
  // differs from the enabled row in isLoading alone.
  const State states[] = {{"Enabled", true, false}, {"Disabled", false, false}, {"Loading", true, true}};
  for (const auto& named : types) {
    const ClassicButtonType type = named.first;
    // Held as a std::string so that the name below can be put together with +, which does not work
    // between a literal and a char pointer.
    const std::string typeName = named.second;
    for (const auto& state : states) {
      // Type and state are captured by value because the entry outlives both local tables. The
      // empty onPressed gives the button a callback to hold, so pressing it in the gallery does
      // nothing.
      entries.push_back({"ClassicButton/" + typeName + state.name, [type, state] {
                           return backdropFor(type, ClassicButton({.type = type,
                                                                   .text = "Continue",
                                                                   .isLoading = state.isLoading,
                                                                   .isEnabled = state.isEnabled,
                                                                   .onPressed = [] {}}));
                         }});
    }
  }
  // Shows two buttons with the same type, text and height next to each other, the second one
  // loading. With isExpanded off, any difference in width between them comes from the loading
  // state, which makes a jump in size easy to spot.
  entries.push_back({"ClassicButton/notExpanded", [] {
                       return tk::WidgetPtr(tk::Row({
                           ClassicButton({.type = ClassicButtonType::small,
                                          .text = "Skip",
                                          .isExpanded = false,
                                          .height = 40,
                                          .onPressed = [] {}}),
                           tk::SizedBox({.width = 8}),
                           ClassicButton({.type = ClassicButtonType::small,
                                          .text = "Skip",
                                          .isLoading = true,
                                          .isExpanded = false,
                                          .height = 40,
                                          .onPressed = [] {}}),
                       }));
                     }});
  // The leading slot takes a finished widget, so the size and the colour of the icon are set here,
  // and the colour comes from the theme. The trailing slot takes just an asset, with no size or
  // colour passed. The need for a theme colour is why this entry goes through themedButton while
  // its neighbours do not.
  entries.push_back({"ClassicButton/leadingAndTrailingIcon", [] {
                       return themedButton([](tk::BuildContext& c) {
                         return tk::WidgetPtr(ClassicButton({
                             .text = "Import a PDF",
                             .leading = tk::SvgPicture::asset(CustomImages::iconPdf(),
                                                              {.width = 20,
                                                               .height = 20,
                                                               .color = CustomTokens::textNormalInvert(c)}),
                             .trailingIcon = CustomImages::iconArrowRight(),
                             .onPressed = [] {},
                         }));
                       });
                     }});
  // Combines isEnabled false with a text and a background colour of its own, to show what a
  // disabled button makes of colours set by the caller. The type is left out, so the component's
  // default applies.
  entries.push_back({"ClassicButton/givenColoursDisabled", [] {
                       return tk::WidgetPtr(ClassicButton({.text = "Share",
                                                           .isEnabled = false,
                                                           .textColor = tk::Color(0xFF161614),
                                                           .backgroundColor = tk::Color(0xFFFFE796),
                                                           .trailingIcon = CustomImages::iconSend(),
                                                           .onPressed = [] {}}));
                     }});
}

// The first two entries leave out the type and so rest on the component's default. If that default
// changed, they would show another look under the name primary, while the secondary entry below
// names its type outright.
void addGradientButtons(GalleryEntries& entries) {
  entries.push_back({"GradientButton/primary", [] {
                       return tk::WidgetPtr(GradientButton({.text = "Create my sheet", .onPressed = [] {}}));
                     }});
  entries.push_back({"GradientButton/primaryLoading", [] {
                       return tk::WidgetPtr(
                           GradientButton({.text = "Create my sheet", .isLoading = true, .onPressed = [] {}}));
                     }});
  entries.push_back({"GradientButton/secondary", [] {
                       return tk::WidgetPtr(GradientButton(
                           {.type = GradientButtonType::secondary, .text = "Create my sheet", .onPressed = [] {}}));
                     }});
}

// Adds nineteen entries, from plain one-off buttons to small loops over a type or a flag. Many of
// the buttons sit in a Row, which lets them take their own width; those returned bare are left to
// the width the gallery gives them.
void addSecondaryButtons(GalleryEntries& entries) {
  // The icon colour is a theme token, so the button is built inside themedButton, where a context
  // is at hand.
  entries.push_back({"SmallButton/iconAndText", [] {
                       return themedButton([](tk::BuildContext& c) {
                         return tk::WidgetPtr(tk::Row({SmallButton({.text = "Filters",
                                                                    .icon = CustomImages::iconFilters(),
                                                                    .iconColor = CustomTokens::iconNormal(c),
                                                                    .onTap = [] {}})}));
                       });
                     }});
  entries.push_back({"SmallButton/iconOnly", [] {
                       return themedButton([](tk::BuildContext& c) {
                         return tk::WidgetPtr(tk::Row({SmallButton({.text = "",
                                                                    .icon = CustomImages::iconSearch(),
                                                                    .iconColor = CustomTokens::iconNormal(c),
                                                                    .onTap = [] {}})}));
                       });
                     }});
  // Returned without a Row, unlike the two SmallButton entries above, so the width from the parent
  // reaches the button directly; wrapping it would undo what the entry name says. It has no icon
  // and so no theme colour to look up, which is why it needs no themedButton.
  entries.push_back({"SmallButton/textOnlyFullWidth",
                     [] { return tk::WidgetPtr(SmallButton({.text = "See all", .onTap = [] {}})); }});

  entries.push_back({"DetailButton/idle", [] {
                       return tk::WidgetPtr(tk::Row({DetailButton({.icon = CustomImages::iconMenuHorizontal(),
                                                                   .size = 40,
                                                                   .iconSize = 20,
                                                                   .onTap = [] {}})}));
                     }});
  // Repeats the icon and both sizes of the idle entry, so isLoading is the one difference. Keep
  // the two in step when changing a size, or the comparison no longer shows the loading state by
  // itself.
  entries.push_back({"DetailButton/loading", [] {
                       return tk::WidgetPtr(tk::Row({DetailButton({.icon = CustomImages::iconMenuHorizontal(),
                                                                   .isLoading = true,
                                                                   .size = 40,
                                                                   .iconSize = 20,
                                                                   .onTap = [] {}})}));
                     }});

  // Stands without a Row, so the button gets the width of its parent and shows its outline across
  // it. The padding is given by the caller here.
  entries.push_back({"DottedButton/default", [] {
                       return tk::WidgetPtr(DottedButton({.text = "Import a document",
                                                          .icon = CustomImages::iconAddFile(),
                                                          .iconSize = 24,
                                                          .padding = tk::EdgeInsets::all(24),
                                                          .onTap = [] {}}));
                     }});
  entries.push_back({"AddButton/default", [] { return tk::WidgetPtr(tk::Row({AddButton([] {})})); }});
  // Like AddButton above, this one takes plain arguments and not a set of named options: first the
  // text, then the callback.
  entries.push_back(
      {"UnderlineButton/default", [] { return tk::WidgetPtr(tk::Row({UnderlineButton("Forgot password?", [] {})})); }});

  entries.push_back({"BottomSheetButton/default", [] {
                       return tk::WidgetPtr(BottomSheetButton(
                           {.text = "Rename", .icon = CustomImages::iconEditContained(), .onTap = [] {}}));
                     }});
  // Has the same fields as the default entry plus isDestructive, so the change in look comes from
  // that flag. The text and icon differ as well, but they are ordinary content.
  entries.push_back({"BottomSheetButton/destructive", [] {
                       return tk::WidgetPtr(BottomSheetButton({.text = "Delete the sheet",
                                                               .icon = CustomImages::iconDeleteFiles(),
                                                               .isDestructive = true,
                                                               .onTap = [] {}}));
                     }});

  // One entry follows for each of these three types, named after the string beside it.
  const std::pair<CircleButtonType, const char*> circles[] = {
      {CircleButtonType::border, "border"}, {CircleButtonType::full, "full"}, {CircleButtonType::both, "both"}};
  for (const auto& named : circles) {
    const CircleButtonType type = named.first;
    const std::string name = named.second;
    entries.push_back({"CircleButton/" + name, [type] {
                         // Type is captured twice, once by the entry and once by the builder
                         // function inside it. The inner copy matters because the Builder keeps
                         // that function and may call it after the outer lambda has returned.
                         return themedButton([type](tk::BuildContext& c) {
                           // Both buttons share type, icon and colour, and just the size changes,
                           // from 40 to 20. No icon size is passed, so the pair shows how the
                           // component fits its icon to the circle.
                           return tk::WidgetPtr(tk::Row({
                               CircleButton({.type = type,
                                             .icon = CustomImages::iconClose(),
                                             .iconColor = CustomTokens::textNormal(c),
                                             .size = 40,
                                             .onTap = [] {}}),
                               tk::SizedBox({.width = 16}),
                               CircleButton({.type = type,
                                             .icon = CustomImages::iconClose(),
                                             .iconColor = CustomTokens::textNormal(c),
                                             .size = 20,
                                             .onTap = [] {}}),
                           }));
                         });
                       }});
  }

  // Enabled comes first, then disabled. The flag picks the entry name and, captured by value
  // through both lambdas, is passed on as isEnabled; the sizes and theme colours are the same for
  // both.
  for (bool enabled : {true, false}) {
    entries.push_back({enabled ? "CircleIconButton/enabled" : "CircleIconButton/disabled", [enabled] {
                         return themedButton([enabled](tk::BuildContext& c) {
                           return tk::WidgetPtr(tk::Row({CircleIconButton({.icon = CustomImages::iconArrowBack(),
                                                                           .iconColor = CustomTokens::iconNormal(c),
                                                                           .iconSize = 20,
                                                                           .backgroundColor =
                                                                               CustomTokens::layoutSurfaceMedium(c),
                                                                           .isEnabled = enabled,
                                                                           .onTap = [] {}})}));
                         });
                       }});
  }

  // Icon, background and border each take their colour from the theme, so this entry follows a
  // theme change in all three.
  entries.push_back({"RoundedLittleIconButton/tinted", [] {
                       return themedButton([](tk::BuildContext& c) {
                         return tk::WidgetPtr(
                             tk::Row({RoundedLittleIconButton({.icon = CustomImages::iconCopy(),
                                                               .iconColor = CustomTokens::iconNormal(c),
                                                               .backgroundColor = CustomTokens::layoutSurfaceWhite(c),
                                                               .borderColor = CustomTokens::borderLow(c),
                                                               .onTap = [] {}})}));
                       });
                     }});
  // Leaves out iconColor, which is what the name refers to; background and border are the same as
  // in the tinted entry. Adding a colour here would make the two entries show the same case.
  entries.push_back({"RoundedLittleIconButton/untinted", [] {
                       return themedButton([](tk::BuildContext& c) {
                         return tk::WidgetPtr(
                             tk::Row({RoundedLittleIconButton({.icon = CustomImages::iconGoogle(),
                                                               .backgroundColor = CustomTokens::layoutSurfaceWhite(c),
                                                               .borderColor = CustomTokens::borderLow(c),
                                                               .onTap = [] {}})}));
                       });
                     }});

  // Paused comes first, since the loop starts with false. The card colour is a literal, so no
  // context is needed and the entry skips themedButton. Apart from the flag, both states use the
  // same sizes: a button of 64 with an icon of 24 and a border of 4.
  for (bool playing : {false, true}) {
    entries.push_back({playing ? "PlayPauseButton/playing" : "PlayPauseButton/paused", [playing] {
                         // On the player's dark card, where its light ring shows.
                         return tk::WidgetPtr(tk::Box(
                             {.padding = tk::EdgeInsets::all(24),
                              .color = tk::Color(0xFF2A2A27),
                              .borderRadius = tk::BorderRadius::circular(16)},
                             tk::Row({PlayPauseButton({.isPlaying = playing,
                                                       .size = 64,
                                                       .iconSize = 24,
                                                       .borderWidth = 4,
                                                       .onTap = [] {}})})));
                       }});
  }
}

}  // namespace

// The helpers append to one shared list, so the order of these calls is the order of the entries:
// eighteen classic, three gradient and nineteen secondary ones, forty in all. A new helper must
// append as well and leave the entries already present alone.
GalleryEntries buttonEntries() {
  GalleryEntries entries;
  addClassicButtons(entries);
  addGradientButtons(entries);
  addSecondaryButtons(entries);
  return entries;
}

}  // namespace quorvel::gallery
