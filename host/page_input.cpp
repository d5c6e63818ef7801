/*
 * Turns JSON input messages from the page into pointer, scroll, text and back events of the
 * toolkit. The kind of a message picks its path, and a malformed or outdated message comes back as
 * an error text instead of being dispatched. Pointers have state: a down creates a dispatcher
 * under the page's id, moves feed it, and an up or cancel removes it. Text messages must name the
 * focused field, and edits of obscured fields arrive as keystrokes that are applied here to the
 * real text.
 */
#include "host/page_input.hpp"

#include <unicode/unistr.h>

#include <cmath>
#include <optional>

#include "host/page_semantics.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/nav/system_back.hpp"
#include "toolkit/ui/gestures/hit_test.hpp"
#include "toolkit/ui/gestures/pointer_dispatcher.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace host {

namespace page_input_detail {

using nlohmann::json;

// Pointers a page may hold down at once; more is a misbehaving page.
constexpr std::size_t kMaxPointers = 10;

// Gives nothing when the member is missing, not a number or not finite, so callers need one check
// before doing arithmetic with it.
std::optional<double> number(const json& message, const char* name) {
  auto it = message.find(name);
  if (it == message.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> integer(const json& message, const char* name) {
  auto it = message.find(name);
  // A number written with a fraction, such as 3.0, is not an integer here and is refused.
  if (it == message.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

std::optional<std::string> string(const json& message, const char* name) {
  auto it = message.find(name);
  if (it == message.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

tl::unexpected<std::string> refuse(std::string why) { return tl::unexpected(std::move(why)); }

// A missing or non-boolean prop counts as false.
bool flag(const tk::RenderObjectElement& node, const char* name) {
  const auto& props = node.props();
  auto it = props.find(name);
  return it != props.end() && it->is_boolean() && it->get<bool>();
}

// An optional [base, extent] pair of offsets inside a text of `length` UTF-16
// units: null when absent, else what is wrong with it.
tl::expected<json, std::string> range(const json& message, const char* name, const std::string& what,
                                      std::int64_t length) {
  auto it = message.find(name);
  // Null stands for an absent range, which callers treat as allowed.
  if (it == message.end()) return json();
  const auto& r = *it;
  if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() || !r[1].is_number_integer()) {
    return tl::unexpected("malformed " + what);
  }
  const auto base = r[0].get<std::int64_t>();
  const auto extent = r[1].get<std::int64_t>();
  // An offset equal to the length is valid, as it is the place after the last unit. The order is
  // not checked: in a text of length 5, [3, 1] passes as a backward selection.
  if (base < 0 || extent < 0 || base > length || extent > length) {
    return tl::unexpected(what + " outside the text");
  }
  return json::array({base, extent});
}

// An edit of an obscured field applied to its text, in UTF-16 units as
// selections count them.
std::optional<tk::TextEditingValue> applyKeystroke(const tk::TextEditingValue& value, const json& message) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(value.text);
  const int length = text.length();
  // Without a valid selection the edit happens at the end. Otherwise both ends are cut to the
  // length, so the replace and remove below stay inside the text.
  int start = value.selection.isValid() ? std::min(value.selection.start(), length) : length;
  int end = value.selection.isValid() ? std::min(value.selection.end(), length) : length;
  if (auto insert = string(message, "insert")) {
    const icu::UnicodeString inserted = icu::UnicodeString::fromUTF8(*insert);
    text.replace(start, end - start, inserted);
    // Puts the caret after the inserted text: "abc" with 1 to 2 selected and "xy" inserted becomes
    // "axyc" with the caret at 1 + 2 = 3.
    start += inserted.length();
  } else if (message.value("deleteBackward", false) == true) {
    // With no selection, steps back one whole code point. An emoji stored as a surrogate pair
    // takes two units, so a caret at 2 goes to 0 and half a pair is never left behind. At the
    // start of the text nothing is removed.
    if (start == end && start > 0) start = text.moveIndex32(start, -1);
    text.remove(start, end - start);
  } else if (message.value("deleteForward", false) == true) {
    // Extends the end instead of the start, so the caret stays where it was.
    if (start == end && end < length) end = text.moveIndex32(end, 1);
    text.remove(start, end - start);
  } else {
    return std::nullopt;
  }
  tk::TextEditingValue out;
  text.toUTF8String(out.text);
  out.selection = tk::TextSelection::collapsed(start);
  return out;
}

}  // namespace page_input_detail

using page_input_detail::json;
using page_input_detail::refuse;

PageInput::PageInput(tk::WidgetsBinding& binding) : _binding(binding) {}

PageInput::~PageInput() { cancelAll(); }

void PageInput::cancelAll() {
  // The pointers are moved out first, so whatever a cancel sets off finds none down and cannot
  // disturb this loop. The clear is needed because a moved-from map has no promised content.
  auto pointers = std::move(_pointers);
  _pointers.clear();
  for (auto& [id, p] : pointers) p.dispatcher->cancel();
}

tl::expected<void, std::string> PageInput::handle(const nlohmann::json& message) {
  const auto kind = page_input_detail::string(message, "kind");
  if (!kind) return refuse("input without a kind");
  if (*kind == "pointerDown" || *kind == "pointerMove" || *kind == "pointerUp" || *kind == "pointerCancel") {
    return pointer(*kind, message);
  }
  if (*kind == "wheel") return wheel(message);
  // Must come before the plain key case, or a key meant for a text field would be taken as a key
  // for the whole page.
  if (*kind == "key" && message.contains("field")) return field(*kind, message);
  if (*kind == "key") {
    const auto key = page_input_detail::string(message, "key");
    if (!key) return refuse("key without a key");
    // Escape acts as the system's back; other keys are accepted without effect.
    if (*key == "Escape") tk::handleSystemBack(_binding.rootElement());
    return {};
  }
  if (*kind == "back") {
    tk::handleSystemBack(_binding.rootElement());
    return {};
  }
  if (*kind == "edit" || *kind == "action" || *kind == "focus") return field(*kind, message);
  return refuse("unknown input kind \"" + *kind + "\"");
}

tl::expected<void, std::string> PageInput::pointer(const std::string& kind, const nlohmann::json& message) {
  const auto id = page_input_detail::integer(message, "pointer");
  if (!id) return refuse(kind + " without a pointer");
  const auto x = page_input_detail::number(message, "x");
  const auto y = page_input_detail::number(message, "y");
  if (kind == "pointerDown") {
    if (!x || !y) return refuse("pointerDown without a position");
    // An id that is already down replaces its own entry and adds none, so it is let through even
    // at the limit.
    if (_pointers.count(*id) == 0 && _pointers.size() >= page_input_detail::kMaxPointers) {
      return refuse("too many pointers down");
    }
    if (auto it = _pointers.find(*id); it != _pointers.end()) {
      auto old = std::move(it->second.dispatcher);
      // A second down of the same id ends the first press as cancelled. The entry goes before the
      // cancel runs, so nothing set off by it can find the old pointer.
      _pointers.erase(it);
      old->cancel();
    }
    const tk::Offset position{*x, *y};
    _pointers[*id] = Pointer{tk::PointerDispatcher::press(_binding, position), position};
    return {};
  }
  auto it = _pointers.find(*id);
  if (it == _pointers.end()) return refuse(kind + " of a pointer that is not down");
  if (kind == "pointerMove") {
    if (!x || !y) return refuse("pointerMove without a position");
    const tk::Offset position{*x, *y};
    const tk::Offset delta = position - it->second.position;
    // Stored before the move is dispatched, so the next delta starts here: from (10, 10), moves to
    // (12, 10) and (15, 10) give 2 and then 3.
    it->second.position = position;
    if (delta.dx != 0 || delta.dy != 0) it->second.dispatcher->moveBy(delta);
    return {};
  }
  auto dispatcher = std::move(it->second.dispatcher);
  // The position is copied because erasing the entry invalidates the iterator.
  const tk::Offset last = it->second.position;
  _pointers.erase(it);
  if (kind == "pointerCancel") {
    dispatcher->cancel();
    return {};
  }
  // An up may bring a last position; the distance still missing is moved first, so the release
  // happens at the right place. Without both coordinates the last known position stands.
  if (x && y) {
    const tk::Offset delta = tk::Offset{*x, *y} - last;
    if (delta.dx != 0 || delta.dy != 0) dispatcher->moveBy(delta);
  }
  const auto vx = page_input_detail::number(message, "vx");
  const auto vy = page_input_detail::number(message, "vy");
  std::optional<tk::Velocity> velocity;
  // One component is enough and the other becomes 0: a vx of 300 alone gives (300, 0). With
  // neither, the dispatcher gets no velocity at all, which differs from a velocity of zero.
  if (vx || vy) velocity = tk::Velocity{tk::Offset{vx.value_or(0), vy.value_or(0)}};
  dispatcher->up(velocity);
  return {};
}

tl::expected<void, std::string> PageInput::wheel(const nlohmann::json& message) {
  const auto x = page_input_detail::number(message, "x");
  const auto y = page_input_detail::number(message, "y");
  const auto dx = page_input_detail::number(message, "dx");
  const auto dy = page_input_detail::number(message, "dy");
  if (!x || !y || !dx || !dy) return refuse("wheel without a position and deltas");
  const tk::Offset position{*x, *y};
  // The views come from the position under the wheel, not from the focus.
  auto result = _binding.hitTest(position);
  // The innermost view that scrolls along the wheel's axis moves as a drag by the opposite amount.
  const bool vertical = std::abs(*dy) >= std::abs(*dx);
  const std::string prefix = vertical ? "verticalDrag" : "horizontalDrag";
  for (const auto& entry : tk::HitTester::entries(result, position)) {
    if (entry.kind != "list" && entry.kind != "scrollView" && entry.kind != "grid" && entry.kind != "pageView") continue;
    const auto update = entry.handler(prefix + "Update");
    // A view without a drag handler for this axis is passed over, so a horizontal list inside a
    // vertical one lets a vertical wheel reach the outer list.
    if (update == 0) continue;
    _binding.dispatchEvent(entry.handler(prefix + "Start"));
    // The sign turns round because content follows a drag but moves against the wheel: a dx of 10
    // with a dy of 40 is vertical and sends a drag of -40.
    _binding.dispatchEvent(update, vertical ? json{{"dy", -*dy}} : json{{"dx", -*dx}});
    // Zero velocity ends the drag without a fling.
    _binding.dispatchEvent(entry.handler(prefix + "End"), vertical ? json{{"vy", 0.0}} : json{{"vx", 0.0}});
    // One wheel message moves at most one view.
    break;
  }
  return {};
}

tl::expected<void, std::string> PageInput::field(const std::string& kind, const nlohmann::json& message) {
  const auto id = page_input_detail::integer(message, "field");
  if (!id) return refuse(kind + " without a field");
  // A field is known to the page by the id of its edit handler, which is what the message's number
  // is compared with.
  auto* node = focusedTextField(_binding.rootElement());
  // An edit typed before the focus moved belongs to a field that no longer has it.
  if (node == nullptr || node->handlerId("edit") != *id) return refuse(kind + " of a field without the focus");
  if (kind == "focus") {
    // Having no focus handler is no error; the message is accepted and nothing is sent.
    if (const auto focus = node->handlerId("focus"); focus != 0) _binding.dispatchEvent(focus);
    return {};
  }
  if (kind == "action") {
    const auto action = page_input_detail::string(message, "action");
    if (!action) return refuse("action without an action");
    if (const auto handler = node->handlerId("action"); handler != 0) _binding.dispatchEvent(handler, {{"action", *action}});
    return {};
  }
  // Handled before the two checks below, so Enter also reaches read-only and obscured fields.
  if (kind == "key") return key(*node, message);
  if (page_input_detail::flag(*node, "readOnly")) return refuse("edit of a read-only field");
  // Must branch off before the text is read, as these edits carry a keystroke and not the whole
  // text.
  if (page_input_detail::flag(*node, "obscureText")) return obscuredEdit(*node, *id, message);
  const auto text = page_input_detail::string(message, "text");
  if (!text) return refuse("edit without a text");
  // Counted in UTF-16 units, as the page's offsets are; the UTF-8 byte count would let offsets
  // past the end through.
  const auto length = static_cast<std::int64_t>(tk::utf16Length(*text));
  const auto selection = page_input_detail::range(message, "selection", "selection", length);
  if (!selection) return refuse("edit with a " + selection.error());
  const auto composing = page_input_detail::range(message, "composing", "composing range", length);
  if (!composing) return refuse("edit with a " + composing.error());
  // Unlike a selection, a composing range has no direction, so its start must not come after its
  // end.
  if (!composing->is_null() && (*composing)[0].get<std::int64_t>() > (*composing)[1].get<std::int64_t>()) {
    return refuse("edit with a backward composing range");
  }
  // Without a selection the caret goes to the end: a text of 5 units gives [5, 5].
  json payload = {{"text", *text},
                  {"selection", selection->is_null() ? json::array({length, length}) : *selection}};
  if (!composing->is_null()) payload["composing"] = *composing;
  _binding.dispatchEvent(node->handlerId("edit"), payload);
  return {};
}

tl::expected<void, std::string> PageInput::key(tk::RenderObjectElement& node, const nlohmann::json& message) {
  const auto handler = node.handlerId("key");
  // An id of 0 means the field has no key handler.
  if (handler == 0) return refuse("key for a field that takes no keys");
  const auto key = page_input_detail::string(message, "key");
  // Only the keys an input element leaves to the app: everything else arrives as text.
  if (!key || *key != "Enter") return refuse("key for a field that is not Enter");
  const auto shift = message.find("shift");
  // Shift may be left out and then counts as not held, but a value of another type is refused
  // before get could throw on it.
  if (shift != message.end() && !shift->is_boolean()) return refuse("key with a shift that is not a flag");
  _binding.dispatchEvent(handler, {{"key", *key}, {"shift", shift != message.end() && shift->get<bool>()}});
  return {};
}

tl::expected<void, std::string> PageInput::obscuredEdit(tk::RenderObjectElement& node, std::int64_t id,
                                                        const nlohmann::json& message) {
  // The secret is only in the toolkit's own field: the node's props show dots.
  const auto* widget = dynamic_cast<const tk::EditableText*>(&node.widget());
  if (widget == nullptr) return refuse("edit of an obscured field the host cannot read");
  tk::TextEditingValue current = widget->options().value;
  // The widget can still hold the old text when the next keystroke comes, so the last result for
  // the same field is used instead. Typing "c" and "d" after "ab" gives "abc" and then "abcd";
  // starting from the widget's old "ab" would lose the "c".
  if (_pendingEdit && _pendingEdit->field == id) {
    current.text = _pendingEdit->text;
    current.selection = tk::TextSelection::collapsed(_pendingEdit->caret);
  }
  auto edited = page_input_detail::applyKeystroke(current, message);
  if (!edited) return refuse("edit of an obscured field without a keystroke");
  // Stored before the dispatch, so a keystroke that arrives during it already builds on this
  // result.
  _pendingEdit = PendingEdit{id, edited->text, edited->selection.baseOffset};
  _binding.dispatchEvent(
      node.handlerId("edit"),
      {{"text", edited->text}, {"selection", json::array({edited->selection.baseOffset, edited->selection.extentOffset})}});
  return {};
}

}  // namespace host
