/*
 * Turns each "share" call into an entry of a queue that pairs the sheet with the unanswered call.
 * The call's arguments are checked first, so a bad call throws and leaves no entry. The listener
 * is then told, and the future handed back completes only when `closeSheet` takes that entry from
 * the front. The handler and the host share the queue through `State`, which the handler holds
 * weakly.
 */
#include "platform/host/share_host.hpp"

#include <cmath>
#include <deque>
#include <optional>
#include <utility>

#include "platform/host/document_picker_host.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

struct ShareHost::State {
  struct Open {
    Sheet sheet;
    tk::Completer<tk::EncodableValue> answer;
  };
  std::deque<Open> open;
  std::function<void(const Sheet&)> onOpened;
};

namespace {

tk::PlatformException invalidShare(const std::string& why) { return tk::PlatformException("invalid_args", why); }

// Coordinates may arrive as whole numbers as well as doubles, so 12 and 12.0 both give 12.0; any
// other type gives nothing.
std::optional<double> originNumber(const tk::EncodableValue& value) {
  if (const auto* real = value.getIf<double>()) return *real;
  if (const auto whole = value.asInt()) return static_cast<double>(*whole);
  return std::nullopt;
}

ShareHost::Sheet sheetOfCall(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  if (map == nullptr) throw invalidShare("share needs a map");
  ShareHost::Sheet sheet;
  // Bytes take precedence: when they are present, a "text" in the same call is ignored. A null
  // "bytes" counts as absent and falls through to the text.
  if (const auto* bytes = map->find("bytes"); bytes != nullptr && !bytes->isNull()) {
    const auto* data = bytes->getIf<std::vector<std::uint8_t>>();
    if (data == nullptr || data->empty()) throw invalidShare("bytes must be a non-empty byte list");
    const auto* nameValue = map->find("fileName");
    const auto name = nameValue == nullptr ? std::nullopt : nameValue->asString();
    if (!name || name->empty()) throw invalidShare("a shared file needs a fileName");
    sheet.bytes = *data;
    // Only a plain name reaches the page's download: no folders, no control characters.
    sheet.fileName = DocumentPickerHost::safeFileName(*name);
  } else {
    const auto* textValue = map->find("text");
    const auto text = textValue == nullptr ? std::nullopt : textValue->asString();
    if (!text || text->empty()) throw invalidShare("share needs a text");
    sheet.text = *text;
  }
  const auto* origin = map->find("origin");
  // Without an origin the sheet keeps its zero anchor; once an origin is given, all four numbers
  // are required.
  if (origin == nullptr || origin->isNull()) return sheet;
  const auto* rect = origin->getIf<tk::EncodableMap>();
  if (rect == nullptr) throw invalidShare("origin is not a map");
  const auto field = [rect](const char* key) {
    const auto* value = rect->find(key);
    const auto number = value == nullptr ? std::nullopt : originNumber(*value);
    // Infinity and NaN are refused here because the size check below would let NaN through: NaN <
    // 0 is false.
    if (!number || !std::isfinite(*number)) throw invalidShare(std::string("origin.") + key + " is not a number");
    return *number;
  };
  sheet.x = field("x");
  sheet.y = field("y");
  sheet.width = field("width");
  sheet.height = field("height");
  if (sheet.width < 0 || sheet.height < 0) throw invalidShare("origin has a negative size");
  return sheet;
}

}  // namespace

ShareHost::ShareHost(std::shared_ptr<tk::BinaryMessenger> messenger)
    : _channel(kChannelName, std::move(messenger)), _state(std::make_shared<State>()) {
  // A weak hold: the channel's handler must not keep the host's state alive.
  _channel.setMethodCallHandler([weak = std::weak_ptr<State>(_state)](tk::MethodCall call) {
    auto state = weak.lock();
    if (!state || call.method != "share") throw tk::MissingPluginException();
    auto sheet = sheetOfCall(call.arguments);
    // The future is taken before the listener runs, since the listener may call `closeSheet` and
    // remove this entry. With older sheets still open, that call would close the oldest one, not
    // this one.
    auto answer = state->open.emplace_back(State::Open{sheet, {}}).answer.future();
    // The listener may close the sheet at once: it gets its own copy.
    if (state->onOpened) state->onOpened(sheet);
    return answer;
  });
}

// The handler goes first so that no new sheet can open while the loop answers the remaining calls;
// each of them gets null, as with a normal close.
ShareHost::~ShareHost() {
  _channel.setMethodCallHandler(nullptr);
  while (closeSheet()) {
  }
}

std::vector<ShareHost::Sheet> ShareHost::openSheets() const {
  std::vector<Sheet> sheets;
  for (const auto& open : _state->open) sheets.push_back(open.sheet);
  return sheets;
}

bool ShareHost::closeSheet() {
  if (_state->open.empty()) return false;
  // The entry leaves the queue before its call is answered, so code reacting to the answer finds
  // the sheet already gone from `openSheets`.
  auto closing = std::move(_state->open.front());
  _state->open.pop_front();
  closing.answer.complete(tk::EncodableValue());
  return true;
}

// Replaces the previous listener; an empty function turns the reports off. Sheets already open are
// not reported again.
void ShareHost::setOnSheetOpened(std::function<void(const Sheet&)> listener) { _state->onOpened = std::move(listener); }

}  // namespace platform::host
