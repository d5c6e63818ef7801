#pragma once

#include "app/lib/domains/shared/models/dialog_data.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The confirmation dialog of the launcher: a `ClassicDialog` over a
// `DialogData` whose confirm button spins while the data's action runs and
// then closes the dialog. A failing action is recorded and leaves the dialog
// open with both buttons usable.
class DialogWrapper final : public tk::StatefulWidget {
 public:
  explicit DialogWrapper(DialogData data) : _data(std::move(data)) {}
  const DialogData& data() const noexcept { return _data; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  DialogData _data;
};

}  // namespace quorvel
