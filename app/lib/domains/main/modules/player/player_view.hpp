#pragma once

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The full-screen player of the current track, shown in a modal sheet: a page
// in the colours of the track's folder with the sheet's name, the
// illustration and the play/pause control. `onMore` opens the track's options.
class PlayerView final : public tk::StatelessWidget {
 public:
  explicit PlayerView(tk::VoidCallback onMore) : _onMore(std::move(onMore)) {}
  const tk::VoidCallback& onMore() const noexcept { return _onMore; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // The page's gradient, top to bottom, for the folder of the track.
  static FolderGradient pageGradient(FolderColor color);

 private:
  tk::VoidCallback _onMore;
};

}  // namespace quorvel
