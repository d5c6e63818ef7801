#pragma once

#include <memory>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// A source document shown page by page (at most 700 wide), downloaded again
// from its address when the page opens, with a bar to print it (the view
// tree's platform::plugins::PrintService), to share it as "document.pdf", and
// to choose the page format and orientation of the preview.
class SheetAttachmentsPdfPreviewPage final : public tk::StatefulWidget {
 public:
  static constexpr const char* kFileName = "document.pdf";
  static constexpr double kMaxPageWidth = 700;

  explicit SheetAttachmentsPdfPreviewPage(std::string address) : _address(std::move(address)) {}
  const std::string& address() const noexcept { return _address; }
  std::shared_ptr<tk::StateBase> createState() const override;

  static tk::Future<void> open(tk::BuildContext& context, std::string address);

 private:
  std::string _address;
};

}  // namespace quorvel
