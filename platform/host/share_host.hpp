#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/share": "share" {"text": text, "origin": {"x",
// "y", "width", "height"}} opens a sheet, or {"bytes", "fileName", "origin"}
// one offering a file, and the call is answered (null)
// when the user closes it, as the system's sheet does. Sheets close in the
// order they opened; destroying the host closes those still open.
class ShareHost {
 public:
  static constexpr const char* kChannelName = "quorvel/share";

  struct Sheet {
    std::string text;
    // A file offered instead of a text: its bytes and a plain file name.
    std::vector<std::uint8_t> bytes;
    std::string fileName;
    // The anchor in the view's logical pixels; zero when the app gave none.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Sheet&, const Sheet&) = default;
  };

  explicit ShareHost(std::shared_ptr<tk::BinaryMessenger> messenger);
  ShareHost(const ShareHost&) = delete;
  ShareHost& operator=(const ShareHost&) = delete;
  ~ShareHost();

  // The sheets shown and not yet closed, oldest first.
  [[nodiscard]] std::vector<Sheet> openSheets() const;
  // The user closed the oldest open sheet: its call is answered. False when
  // none is open.
  bool closeSheet();
  // Told of each sheet as it opens (the page draws it).
  void setOnSheetOpened(std::function<void(const Sheet&)> listener);

 private:
  struct State;

  tk::MethodChannel _channel;
  std::shared_ptr<State> _state;
};

}  // namespace platform::host
