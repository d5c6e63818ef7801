#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct ClassicDialogOptions {
  std::string title;  // already translated
  std::string text;   // already translated
  std::optional<std::string> icon;  // SVG asset above the title
  tk::WidgetPtr header;             // replaces `icon`
  std::optional<tk::Color> backgroundColor;  // layoutDeep when empty
  std::string confirmText;
  std::optional<tk::Color> confirmColor;  // a destructive confirm: its fill, with white text
  std::optional<std::string> cancelText;  // none: no cancel button
  bool isLoading = false;                 // spinner in the confirm button
  bool isVertical = false;                // buttons stacked instead of side by side
  tk::VoidCallback onConfirm;
  tk::VoidCallback onCancel;
};

// The app's modal alert: a picture or header, a title, a text and one or two
// buttons. The cancel button never spins and stays usable while confirm does.
class ClassicDialog final : public tk::StatelessWidget {
 public:
  static constexpr double kRadius = 16;
  static constexpr double kMinWidth = 280;

  explicit ClassicDialog(ClassicDialogOptions options) : _options(std::move(options)) {}
  const ClassicDialogOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ClassicDialogOptions _options;
};

}  // namespace quorvel
