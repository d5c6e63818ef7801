#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/view_context.hpp"

namespace quorvel {

// Shows an already translated message over the whole app for a few seconds;
// does nothing when `context` is no longer shown.
class BannerPresenter {
 public:
  virtual ~BannerPresenter() = default;
  virtual void showError(const ViewContext& context, std::string text) = 0;
};

}  // namespace quorvel
