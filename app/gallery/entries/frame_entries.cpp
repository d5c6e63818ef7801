// Page frames, headers and the announcement page, in the states screens use.
#include <functional>
#include <string>
#include <utility>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/containers/animated_ignorable_view.hpp"
#include "app/lib/domains/shared/ui/components/containers/base_container_screen.hpp"
#include "app/lib/domains/shared/ui/components/containers/bottom_sheet_header.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::gallery {

namespace {

// Puts off the build function until there is a context, which the token colours need. Code that
// runs while the list of entries is being made has none.
tk::WidgetPtr tokenColoured(std::function<tk::WidgetPtr(tk::BuildContext&)> build) {
  return tk::Builder(std::move(build));
}

// Each call copies the captured options into a new header, so building an entry again starts from
// the same settings.
GalleryEntry header(std::string name, ClassicHeaderOptions options) {
  return {std::move(name), [options = std::move(options)] { return tk::WidgetPtr(ClassicHeader(options)); }};
}

// Returns a builder, so the label can be created as a header option while the list is made and
// still take its colour from the theme when it is shown.
tk::WidgetPtr editLabel() {
  return tokenColoured([](tk::BuildContext& c) {
    return tk::WidgetPtr(tk::Center(tk::Text(
        "Edit", CustomTextStyles::body({.color = CustomTokens::textNormal(c), .fontSize = BodyFontSizeHelper::M_bold}))));
  });
}

// A page of the given height with something to show where its content sits.
GalleryEntry page(std::string name, BaseContainerScreenOptions options) {
  // The entry supplies only the frame options; a child set in them would be replaced by the sample
  // content below.
  return {std::move(name), [options = std::move(options)] {
            // The captured options are const inside this lambda, so the child is set on a copy,
            // which is then moved into the screen.
            auto o = options;
            // The content is a header above a padded line of text, stretched to the full width so
            // that the edges of the frame's content area can be seen.
            o.child = tokenColoured([](tk::BuildContext& c) {
              return tk::WidgetPtr(tk::Column(
                  {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                  {ClassicHeader({.title = "My sheets", .showDivider = true}),
                   tk::Padding(tk::EdgeInsets::all(16),
                               tk::Text("Tap anywhere outside a field to close the keyboard.",
                                        CustomTextStyles::body({.color = CustomTokens::textNormal(c)})))}));
            });
            // The fixed height gives the screen a bound to fill, as a device would, since a
            // gallery page need not limit it.
            return tk::WidgetPtr(tk::SizedBox({.height = 420}, BaseContainerScreen(std::move(o))));
          }};
}

// The baseline for the GradientClassicView entries, made anew at each call. The empty onPressed
// gives the button a handler, so it can be pressed without anything happening.
GradientClassicViewOptions maintenanceView() {
  return {.title = "We'll be right back",
          .description = "Quorvel is getting a few improvements. Come back in a few minutes to carry on revising.",
          .buttonText = "Try again",
          .onPressed = [] {},
          .image = CustomImages::badgeMaintenance(),
          .imageOffset = 24,
          .coachWidth = 150,
          .coachHeight = 200,
          .descriptionSize = BodyFontSizeHelper::L_medium,
          .horizontalPadding = 24,
          .topPadding = 40,
          .buttonTopGap = 24};
}

// Each entry describes only how it differs from maintenanceView: the default changes nothing,
// while noButton empties buttonText. The closure stores the change and not the finished options.
GalleryEntry gradientView(std::string name, std::function<void(GradientClassicViewOptions&)> change) {
  return {std::move(name), [change = std::move(change)] {
            // Fresh options for each build, so one entry's changes cannot reach another entry or
            // add up over repeated builds.
            auto o = maintenanceView();
            // Has to run after the baseline is filled in and before the options are moved into the
            // view, so that its values win.
            change(o);
            return tk::WidgetPtr(tk::SizedBox({.height = 780}, GradientClassicView(std::move(o))));
          }};
}

// Builds the same scene for both states, so the visible and hidden entries differ only in the
// flag.
GalleryEntry ignorable(std::string name, bool visible) {
  return {std::move(name), [visible] {
            // visible is captured by value again, because this builder runs after the outer
            // closure has returned.
            return tokenColoured([visible](tk::BuildContext& c) {
              // The box marked "Behind" comes first and gives the stack its height of 80; the
              // animated view fills that area on top of it. When the view is hidden, "Behind" is
              // what should show through.
              return tk::WidgetPtr(tk::Stack({
                  tk::Box({.height = 80,
                           .color = CustomTokens::layoutSurfaceMedium(c),
                           .alignment = tk::Alignment::center()},
                          tk::Text("Behind", CustomTextStyles::body({.color = CustomTokens::textModerate(c)}))),
                  tk::Positioned::fill(AnimatedIgnorableView(
                      {.isVisible = visible,
                       .child = tk::Box({.color = CustomTokens::layoutSurfaceInvert(c),
                                         .borderRadius = tk::BorderRadius::circular(16),
                                         .alignment = tk::Alignment::center()},
                                        tk::Text("In front", CustomTextStyles::body(
                                                                 {.color = CustomTokens::textNormalInvert(c)}))),
                       .durationMs = 300})),
              }));
            });
          }};
}

}  // namespace

// The options for headers and pages are made as soon as this runs, without a context. This is why
// the colours in them are either fixed values or left to a builder such as editLabel.
GalleryEntries frameEntries() {
  // Much longer than the other titles, to show what the header does with text that does not fit on
  // one line of a phone.
  const std::string longTitle = "Photosynthesis and cellular respiration: the complete chapter with its exercises";
  return {
      header("ClassicHeader/backAndTitle", {.title = "Settings"}),
      header("ClassicHeader/longTitle", {.title = longTitle}),
      header("ClassicHeader/noBackButton", {.title = "Quiz", .showBackButton = false}),
      header("ClassicHeader/trailing", {.title = "Profile", .trailing = editLabel(), .trailingWidth = 48}),
      header("ClassicHeader/borderedBack",
             {.title = "Memo cards", .backIcon = CustomImages::iconClose(), .backButtonBorderColor = tk::Color(0xFFD8D4C8)}),
      header("ClassicHeader/divider", {.title = "Folders", .showDivider = true}),
      header("ClassicHeader/topSafeArea", {.title = "Notifications", .showDivider = true, .applyTopSafeArea = true}),
      header("ClassicHeader/backOnly", {}),

      {"BottomSheetHeader/handleOnly", [] { return tk::WidgetPtr(BottomSheetHeader()); }},
      {"BottomSheetHeader/title", [] { return tk::WidgetPtr(BottomSheetHeader({.title = "Sheet language"})); }},
      {"BottomSheetHeader/titleAndIcon",
       [] { return tk::WidgetPtr(BottomSheetHeader({.title = "Parameters", .icon = CustomImages::iconBook()})); }},

      page("BaseContainerScreen/plain", {.ignoreTopSafeArea = true}),
      page("BaseContainerScreen/grid", {.showGrid = true, .ignoreTopSafeArea = true}),

      gradientView("GradientClassicView/default", [](GradientClassicViewOptions&) {}),
      gradientView("GradientClassicView/compactButton", [](GradientClassicViewOptions& o) { o.compactButton = true; }),
      gradientView("GradientClassicView/aboveButton",
                   [](GradientClassicViewOptions& o) {
                     // The change function receives only the options and no context, so the text
                     // is wrapped in a builder to reach the textModerate token.
                     o.aboveButton = tk::Builder([](tk::BuildContext& c) {
                       return tk::WidgetPtr(tk::Text(
                           "Version 4.2 is required", CustomTextStyles::body({.color = CustomTokens::textModerate(c),
                                                                              .fontSize = BodyFontSizeHelper::S_medium}),
                           {.textAlign = tk::TextAlign::center}));
                     });
                   }),
      gradientView("GradientClassicView/noButton", [](GradientClassicViewOptions& o) { o.buttonText.clear(); }),
      gradientView("GradientClassicView/ownCoachAndHeader",
                   [](GradientClassicViewOptions& o) {
                     // Sets a picture and a header child that the baseline leaves out; the title,
                     // description and button remain those of maintenanceView.
                     o.coachPicture = CustomImages::coachOrvoThinking();
                     o.headerChild = tk::Image::asset(CustomImages::badgeNew(), {.width = 96, .height = 96});
                     // Overrides the baseline's offset of 24.
                     o.imageOffset = 0;
                   }),

      ignorable("AnimatedIgnorableView/visible", true),
      ignorable("AnimatedIgnorableView/hidden", false),
  };
}

}  // namespace quorvel::gallery
