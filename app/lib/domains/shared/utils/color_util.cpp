/*
 * Writes each channel as two digits: red 255, green 128, blue 0 gives "#FF8000".
 */
#include "app/lib/domains/shared/utils/color_util.hpp"

#include <fmt/format.h>

namespace quorvel {

std::string ColorUtil::colorToCssHex(tk::Color color) {
  return fmt::format("#{:02X}{:02X}{:02X}", color.red(), color.green(), color.blue());
}

}  // namespace quorvel
