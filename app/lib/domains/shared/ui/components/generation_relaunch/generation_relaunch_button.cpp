/*
 * Maps a relaunch kind to the options of a `ClassicButton`, which does the drawing and the tap
 * handling.
 */
#include "app/lib/domains/shared/ui/components/generation_relaunch/generation_relaunch_button.hpp"

#include <string>

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"

namespace quorvel {

tk::WidgetPtr GenerationRelaunchButton::build(tk::BuildContext&) const {
  const bool failed = _options.kind == RelaunchButtonKind::failed;
  // `text` gets the label key as it is; nothing is translated here.
  ClassicButtonOptions button{
      .type = ClassicButtonType::primary,
      .text = std::string(labelKey(_options.kind)),
      .isExpanded = _options.isExpanded,
      .height = _options.height,
      .horizontalPadding = 14,
      .borderWidth = 1,
      .fontSize = _options.fontSize,
      .onPressed = _options.onPressed,
  };
  // Other kinds leave the three colours unset, so the primary type decides their look.
  if (failed) {
    button.textColor = tk::Color(0xFFFFFFFF);
    button.backgroundColor = tk::Color(kFailedColor);
    button.borderColor = tk::Color(kFailedColor);
  }
  return tk::WidgetPtr(ClassicButton(std::move(button)));
}

}  // namespace quorvel
