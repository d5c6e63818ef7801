#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/lib/domains/shared/ui/typography/title_font_size_helper.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

enum class CustomRichTextType { title };

struct CustomRichTextOptions {
  std::string text;                                          // translation key; the translation may carry inline markup
  std::map<std::string, std::string, std::less<>> textArgs;  // named arguments of the translation
  TitleFontSizeHelper titleSize = TitleFontSizeHelper::level1_bold;
  double fontSize = 32;
  CustomRichTextType type = CustomRichTextType::title;
  tk::TextAlign textAlign = tk::TextAlign::center;
  tk::Color color = tk::colors::black;
  std::optional<tk::Color> highlightColor;
};

// A translated headline whose `[highlight]` and `[gradient]` runs take their own
// look; it shrinks by steps of 1 down to 12 to fit the space it is given.
class CustomRichText final : public tk::StatelessWidget {
 public:
  static constexpr tk::Color kDefaultHighlightColor{0xFFB4B1A5};
  static constexpr double kMinFontSize = 12;

  explicit CustomRichText(CustomRichTextOptions options) : _options(std::move(options)) {}
  const CustomRichTextOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // How `[gradient]` runs are painted instead of their colour.
  static tk::TextGradient gradientText();

 private:
  CustomRichTextOptions _options;
};

}  // namespace quorvel
