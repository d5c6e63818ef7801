/*
 * Sends questions to the page as JSON messages and completes a future when a valid answer comes
 * back. Each open question is kept under its id with the message, the values it offers and the
 * completer. An accepted answer removes the question; a refused one leaves it waiting, so it can
 * be sent again to another page.
 */
#include "host/page_dialogs.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "host/page_link.hpp"

namespace host {

struct PageDialogs::Open {
  nlohmann::json message;
  std::vector<std::string> values;
  tk::Completer<std::string> answer;
};

PageDialogs::PageDialogs(PageLink& page, std::string type) : _page(page), _type(std::move(type)) {}

// Questions still open are dropped, not failed: closing the host is no
// answer, and whoever waits on one goes with it.
PageDialogs::~PageDialogs() = default;

tk::Future<std::string> PageDialogs::ask(Dialog dialog) {
  const auto id = _nextId++;
  auto open = std::make_unique<Open>();
  nlohmann::json actions = nlohmann::json::array();
  for (auto& action : dialog.actions) {
    // The value is copied here before the next line moves it into the message.
    open->values.push_back(action.value);
    actions.push_back({{"label", std::move(action.label)}, {"value", std::move(action.value)}});
  }
  open->message = {{"type", _type},
                   {"dialog",
                    {{"id", id},
                     {"title", std::move(dialog.title)},
                     {"message", std::move(dialog.message)},
                     {"actions", std::move(actions)}}}};
  // Taken before the question moves into the map, since open is null after that.
  auto future = open->answer.future();
  _page.send(open->message);
  _open.emplace(id, std::move(open));
  return future;
}

bool PageDialogs::answer(const nlohmann::json& message) {
  const auto dialog = message.find("dialog");
  if (dialog == message.end() || !dialog->is_number_integer()) return false;
  const auto it = _open.find(dialog->get<std::int64_t>());
  if (it == _open.end()) return false;
  std::string value;
  // A missing or null value means dismissed and completes with "".
  if (const auto chosen = message.find("value"); chosen != message.end() && !chosen->is_null()) {
    // Only an action the dialog offered counts: a page cannot make up an answer.
    if (!chosen->is_string()) return false;
    value = chosen->get<std::string>();
    const auto& values = it->second->values;
    // With "yes" and "no" on offer, "maybe" returns false and the question stays open.
    if (std::find(values.begin(), values.end(), value) == values.end()) return false;
  }
  auto open = std::move(it->second);
  // Erased before completing, so code resumed by the answer no longer finds this question open.
  _open.erase(it);
  open->answer.complete(std::move(value));
  return true;
}

void PageDialogs::resend() {
  // The map is ordered by id, so the oldest question is sent first.
  for (const auto& [id, open] : _open) _page.send(open->message);
}

}  // namespace host
