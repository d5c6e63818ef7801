/*
 * Runs an editable text field: a state object joins a controller and a focus node to a primitive
 * that shows their current values. Each build copies the value, the focus and the resolved options
 * into EditableText, which writes them as JSON props and registers the handlers edit, action, tap
 * and focus. Events arriving there go back to the state, which filters them and updates the
 * controller or the focus. Both notify the state, and it rebuilds with the new values. The caller
 * may supply the controller and the node; otherwise the state makes and disposes its own.
 */
#include "toolkit/ui/widgets/text_field.hpp"

#include <algorithm>
#include <typeinfo>

#include "toolkit/ui/focus/focus_scope.hpp"
#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

std::string_view toString(TextInputType v) {
  switch (v) {
    case TextInputType::text: return "text";
    case TextInputType::multiline: return "multiline";
    case TextInputType::number: return "number";
    case TextInputType::phone: return "phone";
    case TextInputType::datetime: return "datetime";
    case TextInputType::emailAddress: return "emailAddress";
    case TextInputType::url: return "url";
    case TextInputType::visiblePassword: return "visiblePassword";
    case TextInputType::name: return "name";
    case TextInputType::none: return "none";
  }
  return "text";
}

// These names go out in the props and are read back by textInputActionFromString, so both
// directions must agree.
std::string_view toString(TextInputAction v) {
  switch (v) {
    case TextInputAction::none: return "none";
    case TextInputAction::unspecified: return "unspecified";
    case TextInputAction::done: return "done";
    case TextInputAction::go: return "go";
    case TextInputAction::search: return "search";
    case TextInputAction::send: return "send";
    case TextInputAction::next: return "next";
    case TextInputAction::previous: return "previous";
    case TextInputAction::newline: return "newline";
  }
  return "done";
}

TextInputAction textInputActionFromString(std::string_view name) {
  // An action missing from this list would be read back as done, so a new enumerator has to be
  // added here as well as in toString.
  for (auto a : {TextInputAction::none, TextInputAction::unspecified, TextInputAction::done, TextInputAction::go,
                 TextInputAction::search, TextInputAction::send, TextInputAction::next, TextInputAction::previous,
                 TextInputAction::newline}) {
    if (toString(a) == name) return a;
  }
  return TextInputAction::done;
}

std::string_view toString(TextCapitalization v) {
  switch (v) {
    case TextCapitalization::none: return "none";
    case TextCapitalization::words: return "words";
    case TextCapitalization::sentences: return "sentences";
    case TextCapitalization::characters: return "characters";
  }
  return "none";
}

namespace {

// Same widget, or primitives of one type and key showing the same over equal children.
bool equivalentWidgets(const WidgetPtr& a, const WidgetPtr& b) {
  if (a == b) return true;
  // Two nulls were already equal above, so here exactly one side may be missing.
  if (!a || !b) return false;
  const Widget& wa = *a;
  const Widget& wb = *b;
  // The type check also makes the static_cast below valid.
  if (typeid(wa) != typeid(wb) || !(wa.key() == wb.key())) return false;
  const auto* ra = dynamic_cast<const RenderObjectWidget*>(&wa);
  // Widgets that are not render primitives, such as stateless or stateful ones, count as equal
  // only when they are the same object.
  if (ra == nullptr) return false;
  const auto& rb = static_cast<const RenderObjectWidget&>(wb);
  const auto ca = ra->children();
  const auto cb = rb.children();
  // The four-iterator form of std::equal also compares the lengths, so a missing or extra child
  // makes the widgets differ.
  return ra->sameRenderProps(rb) && std::equal(ca.begin(), ca.end(), cb.begin(), cb.end(), equivalentWidgets);
}

}  // namespace

bool operator==(const InputDecoration& a, const InputDecoration& b) {
  // Every field, by value but the prefix and the suffix.
  return a.hintText == b.hintText && a.hintStyle == b.hintStyle && a.fillColor == b.fillColor &&
         a.contentPadding == b.contentPadding && a.border == b.border && a.focusedBorder == b.focusedBorder &&
         a.borderRadius == b.borderRadius && equivalentWidgets(a.prefix, b.prefix) &&
         equivalentWidgets(a.suffix, b.suffix);
}

// Formatters are compared by type, count and order, not by their settings, so a list built anew on
// each build still equals the last one.
bool operator==(const InputFormatters& a, const InputFormatters& b) {
  auto sameKind = [](const TextInputFormatterPtr& x, const TextInputFormatterPtr& y) {
    if (x == y) return true;
    if (!x || !y) return false;
    const TextInputFormatter& fx = *x;
    const TextInputFormatter& fy = *y;
    return typeid(fx) == typeid(fy);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameKind);
}

namespace {

// One bullet for each character that characterCount finds, not for each byte.
std::string dots(const std::string& text) {
  std::string out;
  for (std::size_t i = 0, n = characterCount(text); i < n; ++i) out += "\u2022";
  return out;
}

// The action a field shows when none is set: a new line for multi-line fields.
TextInputAction defaultAction(const TextFieldOptions& o) {
  if (o.textInputAction) return *o.textInputAction;
  // A field with no maxLines counts as multi-line. With the plain text keyboard, maxLines 1 gives
  // done, while 3 or unset gives newline.
  const bool multiline = o.keyboardType == TextInputType::multiline || !o.maxLines || *o.maxLines > 1;
  return multiline ? TextInputAction::newline : TextInputAction::done;
}

// Rule kept throughout: whenever the options lack a controller or a focus node, the owned one
// exists. The accessors controller() and focus() dereference it without a check.
class TextFieldState final : public State<TextField> {
 protected:
  void initState() override {
    if (widget().options().controller == nullptr) _ownController = std::make_unique<TextEditingController>();
    if (widget().options().focusNode == nullptr) _ownFocus = std::make_unique<FocusNode>("TextField");
    // Must come after both objects are made, because it reads them through the accessors.
    listen();
  }

  void didChangeDependencies() override {
    auto& scope = FocusScope::of(context());
    // A node that already belongs to a scope is left there. Attaching comes before the autofocus
    // request below.
    if (focus().enclosingScope() == nullptr) scope.attach(focus());
    // The flag limits autofocus to once per state, so a later dependency change does not pull the
    // focus back to this field.
    if (!_autofocused && widget().options().autofocus) {
      _autofocused = true;
      focus().requestFocus();
    }
  }

  void didUpdateWidget(const TextField& old) override {
    const auto& o = widget().options();
    if (old.options().controller != o.controller) {
      if (o.controller == nullptr && !_ownController) {
        // Starts from the text of the controller being withdrawn, so what the user typed stays.
        // That pointer is not null here: it differs from the new one, which is.
        _ownController = std::make_unique<TextEditingController>(old.options().controller->text());
      }
    }
    if (old.options().focusNode != o.focusNode && o.focusNode == nullptr && !_ownFocus) {
      _ownFocus = std::make_unique<FocusNode>("TextField");
    }
    // Runs once the replacements exist, and moves the listeners to whichever objects are now in
    // use.
    listen();
    if (focus().enclosingScope() == nullptr) FocusScope::of(context()).attach(focus());
  }

  void dispose() override {
    // Listening ends before the owned objects are disposed. A controller or node supplied by the
    // caller is left alone.
    _controllerListener.reset();
    _focusListener.reset();
    if (_ownFocus) _ownFocus->dispose();
    if (_ownController) _ownController->dispose();
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& o = widget().options();
    EditableTextOptions data;
    data.value = controller().value();
    data.focused = focus().hasFocus();
    data.field = o;
    // The primitive gets the values read above, not the live objects, so it has no need of these
    // pointers.
    data.field.controller = nullptr;
    data.field.focusNode = nullptr;
    data.field.textInputAction = defaultAction(o);
    const double scale = MediaQuery::textScaleFactorOf(context);
    if (scale != 1) {
      auto& field = data.field;
      // The scale is multiplied into the sizes here: at 1.5, a text size of 16 becomes 24 and a
      // hint size of 14 becomes 21. A hint without its own size also gets 24, and a text size left
      // unset stays unset.
      if (o.style.fontSize) field.style.fontSize = *o.style.fontSize * scale;
      // The hint takes the text's size unless it has its own; either way it scales as the text does.
      if (auto hintSize = o.decoration.hintStyle.fontSize ? o.decoration.hintStyle.fontSize : o.style.fontSize) {
        field.decoration.hintStyle.fontSize = *hintSize * scale;
      }
    }
    // The prefix comes before the suffix. A single child may be either one; the props hasPrefix
    // and hasSuffix tell which.
    WidgetList decorations;
    if (o.decoration.prefix) decorations.push_back(o.decoration.prefix);
    if (o.decoration.suffix) decorations.push_back(o.decoration.suffix);
    // The handlers call into this state, which reads its widget at the time of the call, so they
    // follow the latest options.
    return EditableText(std::move(data),
                        EditableTextHandlers{
                            [this](TextEditingValue v) { edit(std::move(v)); },
                            [this](TextInputAction a) { action(a); },
                            [this] { tap(); },
                            [this] { takeFocus(); },
                        },
                        std::move(decorations));
  }

 private:
  TextEditingController& controller() {
    return widget().options().controller != nullptr ? *widget().options().controller : *_ownController;
  }
  FocusNode& focus() { return widget().options().focusNode != nullptr ? *widget().options().focusNode : *_ownFocus; }

  void listen() {
    // Set on every update, not just for a new node, since readOnly or enabled can change while the
    // node stays the same.
    focus().setWantsKeyboard(!widget().options().readOnly && widget().options().enabled);
    // A listener is replaced only when the object behind it is another one; ordinary rebuilds keep
    // the existing subscription.
    if (_listenedController != &controller()) {
      _listenedController = &controller();
      _controllerListener = ScopedListener(controller(), [this] { setState(); });
    }
    if (_listenedFocus != &focus()) {
      _listenedFocus = &focus();
      _focusListener = ScopedListener(focus(), [this] { setState(); });
    }
  }

  void takeFocus() {
    // Gives focus without calling onTap. A read-only field can take focus too, but listen() has
    // told its node that it wants no keyboard.
    if (widget().options().enabled) focus().requestFocus();
  }

  void tap() {
    if (!widget().options().enabled) return;
    focus().requestFocus();
    if (widget().options().onTap) widget().options().onTap();
  }

  void edit(TextEditingValue next) {
    const auto& o = widget().options();
    if (o.readOnly || !o.enabled) return;
    // A copy, since the controller changes below and the old value is still needed for comparison.
    const auto before = controller().value();
    TextEditingValue value = std::move(next);
    // Without a valid selection the caret goes to the end, counted in UTF-16 units: a letter
    // followed by an emoji outside the basic plane gives offset 3, not 2.
    if (!value.selection.isValid()) value.selection = TextSelection::collapsed(static_cast<int>(utf16Length(value.text)));
    // Each formatter gets the result of the one before it, but all compare against the same old
    // value.
    for (const auto& formatter : o.inputFormatters) {
      if (formatter) value = formatter->formatEditUpdate(before, value);
    }
    // The limit comes last, so text added by the formatters counts towards it. A negative
    // maxLength means no limit; the check also keeps it from becoming a huge number in the
    // unsigned cast.
    if (o.maxLength && *o.maxLength >= 0) {
      value = LengthLimitingTextInputFormatter(static_cast<std::size_t>(*o.maxLength)).formatEditUpdate(before, value);
    }
    if (value == before) return;  // refused (or nothing changed)
    // Moving only the caret updates the controller but does not call onChanged.
    const bool textChanged = value.text != before.text;
    // Listeners and callbacks may remove this field or give it a new widget. The state is held
    // until the end, and the widget is read again below instead of through the earlier reference.
    auto self = retain(this);
    controller().setValue(value);
    if (textChanged && mounted() && widget().options().onChanged) widget().options().onChanged(value.text);
  }

  void action(TextInputAction a) {
    const auto& o = widget().options();
    auto self = retain(this);
    // Copied before any callback runs, so onSubmitted gets the submitted text even if
    // onEditingComplete clears the controller.
    const std::string text = controller().text();
    // A new line is not a submission: focus stays and neither callback runs.
    if (a == TextInputAction::newline) return;
    // A caller's onEditingComplete replaces the default focus change. Without it, next and
    // previous move within the scope, and the other actions, such as done or search, drop the
    // focus.
    if (o.onEditingComplete) {
      o.onEditingComplete();
    } else if (a == TextInputAction::next) {
      if (auto* scope = focus().enclosingScope()) scope->nextFocus();
    } else if (a == TextInputAction::previous) {
      if (auto* scope = focus().enclosingScope()) scope->previousFocus();
    } else {
      focus().unfocus();
    }
    if (mounted() && widget().options().onSubmitted) widget().options().onSubmitted(text);
  }

  // Once made, these stay until the state goes, even if the caller later supplies its own.
  std::unique_ptr<TextEditingController> _ownController;
  std::unique_ptr<FocusNode> _ownFocus;
  // Used only to compare identity, not to reach the object.
  TextEditingController* _listenedController = nullptr;
  FocusNode* _listenedFocus = nullptr;
  // Declared after the owned objects, so on destruction the listeners are released first.
  ScopedListener _controllerListener;
  ScopedListener _focusListener;
  bool _autofocused = false;
};

}  // namespace

std::shared_ptr<StateBase> TextField::createState() const { return std::make_shared<TextFieldState>(); }

EditableText::EditableText(EditableTextOptions options, EditableTextHandlers handlers, WidgetList decorations)
    : Primitive(std::move(options), std::move(decorations)), _handlers(std::move(handlers)) {}

std::string EditableText::describe() const {
  // Masked as in writeProps, so obscured text does not show up in descriptions.
  return options().field.obscureText ? "\"" + dots(text()) + "\"" : "\"" + text() + "\"";
}

// Many settings are left out at their usual value, so a missing key has a meaning: no enabled key
// means enabled, and no cursorWidth means 2.
void EditableText::writeProps(Json& p) const {
  const auto& o = options();
  const auto& f = o.field;
  p["text"] = f.obscureText ? dots(o.value.text) : o.value.text;
  if (o.value.selection.isValid()) {
    p["selection"] = Json::array({o.value.selection.baseOffset, o.value.selection.extentOffset});
  }
  if (o.focused) p["focused"] = true;
  p["keyboardType"] = toString(f.keyboardType);
  if (f.textInputAction) p["textInputAction"] = toString(*f.textInputAction);
  if (f.textCapitalization != TextCapitalization::none) p["textCapitalization"] = toString(f.textCapitalization);
  if (f.obscureText) p["obscureText"] = true;
  if (f.readOnly) p["readOnly"] = true;
  if (!f.enabled) p["enabled"] = false;
  if (!f.autocorrect) p["autocorrect"] = false;
  if (f.minLines) p["minLines"] = *f.minLines;
  if (f.maxLines) p["maxLines"] = *f.maxLines;
  if (f.maxLength) p["maxLength"] = *f.maxLength;
  if (auto style = props::textStyle(f.style); !style.empty()) p["style"] = style;
  if (f.textAlign != TextAlign::start) p["textAlign"] = props::name(f.textAlign);
  if (f.cursorColor) p["cursorColor"] = props::color(*f.cursorColor);
  if (f.cursorWidth != 2) p["cursorWidth"] = props::number(f.cursorWidth);
  const auto& d = f.decoration;
  if (d.hintText) p["hint"] = *d.hintText;
  if (auto hs = props::textStyle(d.hintStyle); !hs.empty()) p["hintStyle"] = hs;
  if (d.fillColor) p["fillColor"] = props::color(*d.fillColor);
  if (!d.contentPadding.isZero()) p["contentPadding"] = props::insets(d.contentPadding);
  // The focused border applies only when the field has focus and one is set; otherwise the
  // ordinary border is used, which may be absent too.
  const auto& border = o.focused && d.focusedBorder ? d.focusedBorder : d.border;
  if (border) p["border"] = Json{{"color", props::color(border->color)}, {"width", props::number(border->width)}};
  if (!d.borderRadius.isZero()) p["borderRadius"] = props::radius(d.borderRadius);
  if (d.prefix) p["hasPrefix"] = true;
  if (d.suffix) p["hasSuffix"] = true;
}

void EditableText::describeHandlers(HandlerSet& set) const {
  // A missing text reads as empty. A selection that is not an array of two leaves the default one
  // in place, and the state's edit() moves the caret to the end if that is invalid.
  set.add("edit", [h = _handlers.onEdit](const nlohmann::json& p) {
    if (!h) return;
    TextEditingValue v;
    v.text = p.value("text", std::string());
    if (p.contains("selection") && p["selection"].is_array() && p["selection"].size() == 2) {
      v.selection = {p["selection"][0].get<int>(), p["selection"][1].get<int>()};
    }
    h(std::move(v));
  });
  set.add("action", [h = _handlers.onAction](const nlohmann::json& p) {
    // A missing action and an unknown name both end up as done.
    if (h) h(textInputActionFromString(p.value("action", std::string("done"))));
  });
  set.add("tap", [h = _handlers.onTap](const nlohmann::json&) {
    if (h) h();
  });
  // Unlike tap, this reaches takeFocus() and leaves the caller's onTap out.
  set.add("focus", [h = _handlers.onFocus](const nlohmann::json&) {
    if (h) h();
  });
}

}  // namespace tk
