#pragma once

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

struct InputDecoration {
  std::optional<std::string> hintText;
  TextStyle hintStyle;
  std::optional<Color> fillColor;
  EdgeInsets contentPadding;
  std::optional<BorderSide> border;         // while not focused
  std::optional<BorderSide> focusedBorder;  // while focused
  BorderRadius borderRadius;
  WidgetPtr prefix;
  WidgetPtr suffix;
  friend bool operator==(const InputDecoration&, const InputDecoration&) = default;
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
  std::vector<TextInputFormatterPtr> inputFormatters;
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

 private:
  EditableTextHandlers _handlers;
};

}  // namespace tk
