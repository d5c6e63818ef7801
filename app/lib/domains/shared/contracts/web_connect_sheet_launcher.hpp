#pragma once

namespace tk {
class BuildContext;
}

namespace quorvel {

// Opens the sheet that signs the web app in by QR code.
class WebConnectSheetLauncher {
 public:
  virtual ~WebConnectSheetLauncher() = default;
  virtual void show(tk::BuildContext& context) = 0;
};

}  // namespace quorvel
