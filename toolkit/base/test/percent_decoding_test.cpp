#include "toolkit/base/percent_decoding.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tk {
namespace {

TEST(PercentDecode, DecodesEscapesAndRefusesMalformedOnes) {
  struct Case {
    std::string_view input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"", std::string()},
      {"img/a%20b.jpeg", std::string("img/a b.jpeg")},
      {"%C3%a9", std::string("\xC3\xA9")},  // either hex case
      {"a+b", std::string("a+b")},          // not a form body: "+" is no blank
      {"%00", std::string(1, '\0')},
      {"%25zz", std::string("%zz")},        // decoded once, not again
      {"%", std::nullopt},
      {"ab%2", std::nullopt},
      {"%zz", std::nullopt},
      {"%2g", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(percentDecode(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tk
