#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/text_input/text_input_formatter.hpp"

// Editable text: the field widget with its keyboard options, and the node the
// host edits. The host sends "edit" (the whole new text, and the selection),
// "action" (the keyboard's action button), "tap" and "focus" to its handlers.
namespace tk {

enum class TextInputType { text, multiline, number, phone, datetime, emailAddress, url, visiblePassword, name, none };
enum class TextInputAction { none, unspecified, done, go, search, send, next, previous, newline };
enum class TextCapitalization { none, words, sentences, characters };

std::string_view toString(TextInputType v);
std::string_view toString(TextInputAction v);
std::string_view toString(TextCapitalization v);
TextInputAction textInputActionFromString(std::string_view name);

// Prefix and suffix compare equal when they are the same widget, or when both
// are primitives of one type and key showing the same properties over equal
// children: a parent rebuilt with an equivalent decoration changes nothing.
// Other widgets (no way to compare them) are equal only as the same object.
struct InputDecoration {
  std::optional<std::string> hintText;
  TextStyle hintStyle;  // its font size is the field's when unset; both scale with the text scale
  std::optional<Color> fillColor;
  EdgeInsets contentPadding;
  std::optional<BorderSide> border;         // while not focused
  std::optional<BorderSide> focusedBorder;  // while focused
  BorderRadius borderRadius;
  WidgetPtr prefix;
  WidgetPtr suffix;
  friend bool operator==(const InputDecoration& a, const InputDecoration& b);
};

// The field's input formatters, compared as callbacks are: by number and kind
// (dynamic type), in order. A formatter acts only when an edit arrives and the
// field then runs the newest widget's ones, so a parent rebuilt with new but
// equivalent formatters (`digitsOnly()` made again) changes nothing shown.
class InputFormatters {
 public:
  InputFormatters() = default;
  InputFormatters(std::vector<TextInputFormatterPtr> formatters)  // NOLINT(google-explicit-constructor)
      : _formatters(std::move(formatters)) {}
  InputFormatters(std::initializer_list<TextInputFormatterPtr> formatters) : _formatters(formatters) {}

  auto begin() const noexcept { return _formatters.begin(); }
  auto end() const noexcept { return _formatters.end(); }
  std::size_t size() const noexcept { return _formatters.size(); }
  bool empty() const noexcept { return _formatters.empty(); }
  const std::vector<TextInputFormatterPtr>& list() const noexcept { return _formatters; }

  friend bool operator==(const InputFormatters& a, const InputFormatters& b);

 private:
  std::vector<TextInputFormatterPtr> _formatters;
};

struct TextFieldOptions {
  TextEditingController* controller = nullptr;  // owned by the caller; the field's own when null
  FocusNode* focusNode = nullptr;               // likewise
  TextInputType keyboardType = TextInputType::text;
  std::optional<TextInputAction> textInputAction;
  TextCapitalization textCapitalization = TextCapitalization::none;
  bool obscureText = false;
  bool readOnly = false;
  bool enabled = true;
  bool autofocus = false;
  bool autocorrect = true;
  std::optional<int> minLines;
  std::optional<int> maxLines = 1;
  std::optional<int> maxLength;  // in characters
  InputFormatters inputFormatters;
  Callback<void(const std::string&)> onChanged;
  Callback<void(const std::string&)> onSubmitted;
  VoidCallback onEditingComplete;
  VoidCallback onTap;
  TextStyle style;
  TextAlign textAlign = TextAlign::start;
  std::optional<Color> cursorColor;
  double cursorWidth = 2;
  InputDecoration decoration;
  friend bool operator==(const TextFieldOptions&, const TextFieldOptions&) = default;
};

// A text field. Edits run through the input formatters (a formatter may refuse
// an edit; `maxLength` adds a length limit) before reaching the controller and
// `onChanged`. Taking the focus shows the keyboard unless read-only.
class TextField final : public StatefulWidget {
 public:
  explicit TextField(TextFieldOptions options = {}) : _options(std::move(options)) {}
  const TextFieldOptions& options() const noexcept { return _options; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  TextFieldOptions _options;
};

struct EditableTextOptions {
  TextEditingValue value;
  bool focused = false;
  TextFieldOptions field;  // look and keyboard options
  friend bool operator==(const EditableTextOptions&, const EditableTextOptions&) = default;
};

struct EditableTextHandlers {
  std::function<void(TextEditingValue)> onEdit;
  std::function<void(TextInputAction)> onAction;
  std::function<void()> onTap;
  std::function<void()> onFocus;
};

// The node of a field. Secret text reaches the tree only as dots.
class EditableText final : public Primitive<EditableText, EditableTextOptions> {
 public:
  EditableText(EditableTextOptions options, EditableTextHandlers handlers, WidgetList decorations);
  const std::string& text() const noexcept { return options().value.text; }
  std::string_view kind() const override { return "textField"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void describeHandlers(HandlerSet& handlers) const override;
  std::string describe() const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  // Where the caret is, in the node's coordinates (after a frame); empty before.
  static std::optional<Rect> caretRect(const RenderObjectElement& node);
  // The selection's boxes, in the node's coordinates.
  static std::vector<Rect> selectionRects(const RenderObjectElement& node);

 private:
  EditableTextHandlers _handlers;
};

}  // namespace tk
