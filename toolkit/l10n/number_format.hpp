#pragma once

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/l10n/locale.hpp"

U_NAMESPACE_BEGIN
class NumberFormat;
U_NAMESPACE_END

namespace tk {

// Numbers written with a locale's symbols (ICU): "#,##0" gives "1,234,567" in
// English, "1.234.567" in German and "1 234 567" (narrow no-break spaces) in
// French. Copies share the compiled format.
class NumberFormat {
 public:
  // Throws std::invalid_argument for a pattern ICU cannot use.
  NumberFormat(std::string_view pattern, const Locale& locale);
  // The locale's usual decimal format.
  static NumberFormat decimal(const Locale& locale);

  [[nodiscard]] std::string format(double value) const;
  [[nodiscard]] std::string format(std::int64_t value) const;
  [[nodiscard]] std::string format(int value) const { return format(static_cast<std::int64_t>(value)); }

 private:
  explicit NumberFormat(std::shared_ptr<const icu::NumberFormat> format) : _format(std::move(format)) {}
  std::shared_ptr<const icu::NumberFormat> _format;
};

}  // namespace tk
