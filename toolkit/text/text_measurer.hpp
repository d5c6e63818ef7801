#pragma once

#include <memory>

#include "toolkit/text/text_layout.hpp"

namespace tk {

// Lays paragraphs out. The binding holds one: Pango over the app's fonts in the
// app, a fixed-advance one in tests that should not depend on fonts.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual std::shared_ptr<const TextLayout> layout(const TextLayoutRequest& request) = 0;
};

}  // namespace tk
