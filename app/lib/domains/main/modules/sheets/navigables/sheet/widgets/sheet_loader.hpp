#pragma once

#include <vector>

#include "app/lib/domains/shared/ui/components/loaders/lines_loader.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The content's placeholder while a sheet is written: nine shimmering bars in
// the shape of a title, a subtitle and two paragraphs.
class SheetLoader final : public tk::StatefulWidget {
 public:
  SheetLoader() = default;
  static std::vector<LineLoaderItem> lines();
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel
