#pragma once

#include <functional>

namespace quorvel {

// Lets a question screen clear the answer of its QuizOptionsSelector. The
// selector attaches its reset action when shown and detaches it when it goes,
// so a reset after the selector is gone does nothing.
class OptionsSelectorController {
 public:
  OptionsSelectorController() = default;
  OptionsSelectorController(const OptionsSelectorController&) = delete;
  OptionsSelectorController& operator=(const OptionsSelectorController&) = delete;

  // Clears the attached selector's answer; nothing when none is attached.
  void reset() const;
  bool isAttached() const noexcept { return static_cast<bool>(_reset); }

  // `owner` identifies the selector: a later selector's attach replaces an
  // earlier one, and only the owner of the current action can detach it (the
  // old selector of a screen goes after the new one has attached).
  void attach(const void* owner, std::function<void()> resetAction);
  void detach(const void* owner) noexcept;

 private:
  const void* _owner = nullptr;
  std::function<void()> _reset;
};

}  // namespace quorvel
