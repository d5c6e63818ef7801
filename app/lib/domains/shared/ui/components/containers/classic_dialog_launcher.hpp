#pragma once

#include "app/lib/domains/shared/models/dialog_data.hpp"
#include "toolkit/async/future.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// Shows a confirmation dialog for `data` over the whole app (root navigator),
// above a dimmed barrier that closes it. The future completes once the dialog
// has closed in any way, so a caller may read what its action recorded and
// show a banner right after.
class ClassicDialogLauncher {
 public:
  ClassicDialogLauncher() = delete;
  static tk::Future<void> show(tk::BuildContext& context, DialogData data);
};

}  // namespace quorvel
