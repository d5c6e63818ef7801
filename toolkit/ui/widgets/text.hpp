#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

// Text: plain and rich (spans), its default style, and shrink-to-fit.
namespace tk {

class TextLayout;

// A run of text with its style; spans nest and a span may take taps.
struct TextSpan {
  std::string text;
  TextStyle style;
  std::vector<TextSpan> children;
  VoidCallback onTap;

  std::string toPlainText() const;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Shrinks the font (down to `minFontSize`, by `stepGranularity`) until the text
// fits its lines; the host measures, the tree carries the rule.
struct AutoShrink {
  double minFontSize = 12;
  double stepGranularity = 1;
  friend bool operator==(const AutoShrink&, const AutoShrink&) = default;
};

struct TextOptions {
  std::optional<TextAlign> textAlign;
  std::optional<int> maxLines;
  std::optional<TextOverflow> overflow;
  std::optional<bool> softWrap;
  std::optional<AutoShrink> autoShrink;
  std::optional<std::string> semanticsLabel;
  friend bool operator==(const TextOptions&, const TextOptions&) = default;
};

struct RichTextOptions {
  TextSpan text;
  TextOptions layout;
  double textScaleFactor = 1;
  friend bool operator==(const RichTextOptions&, const RichTextOptions&) = default;
};

// The text primitive: spans with resolved styles. Build with `Text` instead,
// which applies the default style and the user's text scale.
class RichText final : public Primitive<RichText, RichTextOptions> {
 public:
  explicit RichText(RichTextOptions options) : Primitive(std::move(options)) {}
  std::string plainText() const { return options().text.toPlainText(); }
  std::string_view kind() const override { return "text"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void describeHandlers(HandlerSet& handlers) const override;
  std::string describe() const override { return "\"" + plainText() + "\""; }
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  // The paragraph as laid out in the last frame (null before).
  static std::shared_ptr<const TextLayout> laidOutText(const RenderObjectElement& node);
};

// The style text takes when it sets none, for a subtree.
class DefaultTextStyle final : public InheritedWidget {
 public:
  DefaultTextStyle(TextStyle style, WidgetPtr child, TextOptions layout = {})
      : InheritedWidget(std::move(child)), _style(std::move(style)), _layout(std::move(layout)) {}
  const TextStyle& style() const noexcept { return _style; }
  const TextOptions& layout() const noexcept { return _layout; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    const auto& o = static_cast<const DefaultTextStyle&>(old);
    return !(_style == o._style && _layout == o._layout);
  }
  static const DefaultTextStyle* maybeOf(BuildContext& context);
  // The style in force here, merged into the enclosing one.
  static WidgetPtr merge(BuildContext& context, TextStyle style, WidgetPtr child);

 private:
  TextStyle _style;
  TextOptions _layout;
};

// Text in one style: `tk::Text("Hello", style, {.maxLines = 2, .overflow = …})`.
class Text final : public StatelessWidget {
 public:
  explicit Text(std::string data, TextStyle style = {}, TextOptions options = {})
      : _data(std::move(data)), _style(std::move(style)), _options(std::move(options)) {}
  static Text rich(TextSpan span, TextOptions options = {});

  // The whole text, spans included.
  std::string plainText() const { return _span ? _span->toPlainText() : _data; }
  const std::string& data() const noexcept { return _data; }
  const TextStyle& style() const noexcept { return _style; }
  const TextOptions& options() const noexcept { return _options; }
  WidgetPtr build(BuildContext& context) const override;
  std::string describe() const override { return "\"" + plainText() + "\""; }

 private:
  std::string _data;
  TextStyle _style;
  TextOptions _options;
  std::optional<TextSpan> _span;
};

}  // namespace tk
