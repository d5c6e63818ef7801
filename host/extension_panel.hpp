#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/extension_layout.hpp"
#include "toolkit/async/timer.hpp"

namespace tk {
class EventLoop;
class TextMeasurer;
}  // namespace tk

namespace host {

class PageLink;

// The widgets extension's views as the device would show them, in the page's
// extension panel: the small and medium widgets' current entries and the lock
// screen of every live activity in the app-group suite, laid out and painted
// here (ExtensionLayout) and sent as display lists:
//   {"type": "extension", "views": [{"title", "size": [w, h], "list": display list, "missing": [symbol, ...]}]}
// Sent again when refreshed (the app wrote the suite, a page connected), every
// second while a timer shows, else every minute (the day may change).
class ExtensionPanel {
 public:
  struct Options {
    // The app group's shared directory and identifier.
    std::filesystem::path storeDirectory;
    std::string appGroup;
    // The icon set's folder (@tabler/icons "icons"); empty: every symbol is a placeholder.
    std::filesystem::path iconDirectory;
    // The measurer the page's fonts match; called on the loop.
    std::function<tk::TextMeasurer&()> text;
    // The device's preferred languages, most preferred first.
    std::vector<std::string> languages;
  };

  struct View {
    std::string title;
    ExtensionLayout::Result rendered;
  };

  ExtensionPanel(tk::EventLoop& loop, PageLink& page, Options options);
  ~ExtensionPanel();
  ExtensionPanel(const ExtensionPanel&) = delete;
  ExtensionPanel& operator=(const ExtensionPanel&) = delete;

  // Lays every view out again and sends them.
  void refresh();
  // The views last sent.
  [[nodiscard]] const std::vector<View>& views() const { return _views; }

  // The icon ("filled/flame") drawn for a system symbol; nullopt for one without.
  static std::optional<std::string> iconFor(std::string_view systemName);

 private:
  struct State;

  void schedule(bool timerShown);

  tk::EventLoop& _loop;
  PageLink& _page;
  std::unique_ptr<State> _state;
  std::vector<View> _views;
  tk::Timer _tick;
  bool _ticksEverySecond = false;
};

}  // namespace host
