#pragma once

#include <string>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// A memo card in a sheet's card group (small) or in a card session (large).
enum class FlashCardType { small, large };

class FlashCardTypeExtension {
 public:
  FlashCardTypeExtension() = delete;
  // The face's text and maths.
  static tk::TextStyle contentTextStyle(FlashCardType type, tk::BuildContext& context);
  // The grid drawn over a question face.
  static const std::string& gridImage(FlashCardType type);
};

class FlashCardTypeLayoutExtension {
 public:
  FlashCardTypeLayoutExtension() = delete;
  static tk::Color largeSessionFrontFill(FlashCardType type, tk::BuildContext& context);
};

}  // namespace quorvel
