#pragma once

#include <memory>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The files a sheet was made from: a header with their count and a stack of
// thumbnails that opens into a gallery; each file opens full screen (a
// picture, or a PDF preview). Downloads go through the view tree's
// platform::HttpClient.
class SheetAttachmentsSourceFiles final : public tk::StatefulWidget {
 public:
  static constexpr auto kCrossFade = std::chrono::milliseconds(250);

  SheetAttachmentsSourceFiles(ReviewSheet sheet, double topSpacing)
      : _sheet(std::move(sheet)), _topSpacing(topSpacing) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  double topSpacing() const noexcept { return _topSpacing; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
  double _topSpacing;
};

}  // namespace quorvel
