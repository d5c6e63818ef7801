#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/preferences_store.hpp"
#include "toolkit/channels/clipboard.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// Edits the device's preferences: every key in ascending order with its
// value's text form, copy and delete per entry, an edit dialog per entry,
// and a key/value row that stores a text (an empty value removes the key).
// The console checks nothing: a value stored as text where the app reads
// another type is the administrator's business.
class SharedPreferenceTab final : public tk::StatefulWidget {
 public:
  SharedPreferenceTab(std::shared_ptr<tk::PreferencesStore> preferences, std::shared_ptr<tk::Clipboard> clipboard)
      : _preferences(std::move(preferences)), _clipboard(std::move(clipboard)) {}
  const std::shared_ptr<tk::PreferencesStore>& preferences() const noexcept { return _preferences; }
  const std::shared_ptr<tk::Clipboard>& clipboard() const noexcept { return _clipboard; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // The text form of a stored value: "true", "12", "1.5", the text itself,
  // "[a, b]"; nothing for a key the store does not hold.
  static std::optional<std::string> valueText(const tk::PreferencesStore& store, std::string_view key);

 private:
  std::shared_ptr<tk::PreferencesStore> _preferences;
  std::shared_ptr<tk::Clipboard> _clipboard;
};

}  // namespace quorvel
