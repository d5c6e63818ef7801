#pragma once

#include <memory>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The user's own pictures of a sheet: a call-to-action for the first one,
// then a gallery with an add tile. Adding picks a photo (the view tree's
// platform::plugins::ImagePicker), compresses it and uploads it through the
// sheets manager; a long press deletes one. The gallery follows the sheets
// manager: it reloads its addresses when the number of paths changes.
class SheetAttachmentsAddImages final : public tk::StatefulWidget {
 public:
  static constexpr int kQuality = 85;
  static constexpr double kGalleryHeight = 200;

  explicit SheetAttachmentsAddImages(ReviewSheet sheet) : _sheet(std::move(sheet)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
};

}  // namespace quorvel
