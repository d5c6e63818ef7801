#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/save_dialog" (see
// platform::plugins::ChannelSaveDialog): "saveFile" hands the file to the
// host's downloader (the page's download) and answers where it went, or
// null when the person cancelled. The file name is reduced to a plain name
// (no folders, no control characters; "download" when nothing is left) and
// must carry one of the allowed extensions when any are given, else
// "BAD_NAME"; a downloader that fails answers "SAVE_FAILED". Serves the
// channel while it lives.
class SaveDialogHost {
 public:
  static constexpr const char* kChannelName = "quorvel/save_dialog";

  struct Download {
    std::string fileName;
    std::vector<std::uint8_t> bytes;
  };
  using Downloader = std::function<tk::Future<std::optional<std::string>>(Download download)>;

  SaveDialogHost(std::shared_ptr<tk::BinaryMessenger> messenger, Downloader downloader);
  ~SaveDialogHost();
  SaveDialogHost(const SaveDialogHost&) = delete;
  SaveDialogHost& operator=(const SaveDialogHost&) = delete;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host
