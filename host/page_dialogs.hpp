#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/future.hpp"

namespace host {

class PageLink;

// Questions an end puts to the person as dialogs of the page, in messages of
// the end's own kind:
//   to the page   {"type", "dialog": {"id", "title", "message", "actions": [{"label", "value"}]}}
//   from the page {"type", "dialog": id, "value": the chosen action's value, or null when dismissed}
// A question waits for its answer across pages: resend() gives the open ones
// to a page that connects. Destroying this drops the questions still open
// (their waiters are destroyed, never resumed).
class PageDialogs {
 public:
  struct Action {
    std::string label;
    std::string value;
  };
  struct Dialog {
    std::string title;
    std::string message;
    std::vector<Action> actions;
  };

  PageDialogs(PageLink& page, std::string type);
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // The value of the action chosen, or "" when the dialog was dismissed.
  tk::Future<std::string> ask(Dialog dialog);
  // Takes a page message of the end's kind; false when it answers no open
  // question (not a dialog answer, an unknown id, a value not offered).
  bool answer(const nlohmann::json& message);
  // Sends the open questions again (a page connected).
  void resend();
  [[nodiscard]] std::size_t openCount() const { return _open.size(); }

 private:
  struct Open;

  PageLink& _page;
  std::string _type;
  std::int64_t _nextId = 1;
  std::map<std::int64_t, std::unique_ptr<Open>> _open;
};

}  // namespace host
