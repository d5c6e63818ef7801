/*
 * Checks JsonTextDecoder against nlohmann's own parser: each accepted text is decoded both ways,
 * and sameValue walks the two trees together. Refused texts must end in nlohmann's parse_error.
 * One decoder serves many texts in turn, so the tests also show that neither a refused text, nor a
 * large one, nor a move spoils the decode that follows.
 */
#include "toolkit/base/json_text_decoder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tk {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Equal values of the same kinds all the way down (nlohmann's == holds 5u and 5 equal).
template <class BasicJson>
::testing::AssertionResult sameValue(const BasicJson& got, const BasicJson& want) {
  if (got.type() != want.type()) {
    return ::testing::AssertionFailure() << got.dump() << " is a " << got.type_name() << ", not a " << want.type_name();
  }
  if (!got.is_structured()) {
    // nlohmann's == holds -0.0 and 0.0 equal; their dumps, "-0.0" and "0.0", tell them apart.
    if (got == want && got.dump() == want.dump()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.dump() << " != " << want.dump();
  }
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.dump() << " != " << want.dump();
  // The sizes are equal by now, so b's end stops both iterators. Pairing by position also checks
  // member order for ordered_json, which keeps insertion order.
  for (auto a = got.items().begin(), b = want.items().begin(); b != want.items().end(); ++a, ++b) {
    if (got.is_object() && a.key() != b.key()) return ::testing::AssertionFailure() << a.key() << " != " << b.key();
    auto inner = sameValue<BasicJson>(a.value(), b.value());
    if (!inner) return inner;
  }
  return ::testing::AssertionSuccess();
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonTextDecoderTest, GivesWhatNlohmannsParserGives) {
  const std::string texts[] = {
      "[]", "{}", "null", "true", " [1, 2]\n",
      "0", "5", "-5", "1.5", "1e2", "-0.0", "0.1",
      "9223372036854775807", "9223372036854775808", "18446744073709551615", "-9223372036854775808",
      "18446744073709551616", "-9223372036854775809",  // beyond 64 bits: nlohmann makes them floats
      R"("caf\u00e9 \ud83d\ude00 \"quoted\" \\ \n")", "\"caf\xc3\xa9\"",
      R"({"a":1,"a":{"b":2}})",  // a repeated key keeps its last value
      R"({"b":1,"a":[true,null,{"c":"d"}],"e":-1})",
      nested(1500),  // deeper than simdjson goes
  };
  JsonTextDecoder decoder;
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_TRUE(sameValue(decoder.decode(text), json::parse(text)));
    EXPECT_TRUE(sameValue(decoder.decode<ordered_json>(text), ordered_json::parse(text)));
  }
}

TEST(JsonTextDecoderTest, KeepsTheOrderOfMembersInOrderedValues) {
  JsonTextDecoder decoder;
  // The second "a" replaces the value in the place the first one took, so 4 still comes before m.
  EXPECT_EQ(decoder.decode<ordered_json>(R"({"z":1,"a":2,"m":3,"a":4})").dump(), R"({"z":1,"a":4,"m":3})");
}

TEST(JsonTextDecoderTest, RefusesWhatIsNotJson) {
  // A default string_view has a null data pointer as well as no length, unlike the empty
  // std::string in the list below.
  EXPECT_THROW(JsonTextDecoder().decode(std::string_view()), json::parse_error);
  // The last text needs its length of 5 given: built from the literal alone, the string would end
  // at the NUL inside it.
  const std::string texts[] = {"", "   ", "[1,", R"({"a"})", "[1] x", "NaN", "01", "'a'", "\"\xff\"", R"("\ud800")",
                               std::string("\"a\0b\"", 5)};
  JsonTextDecoder decoder;
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decoder.decode(text), json::parse_error);
  }
  EXPECT_EQ(decoder.decode("[1]"), json::array({1})) << "a refused text leaves the decoder usable";
}

TEST(JsonTextDecoderTest, OneDecoderReadsTextsOfAnySizeInTurn) {
  constexpr std::size_t kRetained = 4096;
  json large = json::array();
  const json row = {{"id", 1}, {"text", std::string(200, 'x')}};
  // A dumped row has 218 characters, so 4096 / 218 + 1 gives 19 rows: 4142 characters even before
  // commas and brackets, just over kRetained.
  for (std::size_t i = 0; i < kRetained / row.dump().size() + 1; ++i) large.push_back(row);
  const std::string texts[] = {R"({"small":[1,2,3]})", large.dump(), R"(["after",{"large":false}])", large.dump(),
                               "7"};
  JsonTextDecoder decoder(kRetained);
  for (const auto& text : texts) EXPECT_TRUE(sameValue(decoder.decode(text), json::parse(text)));

  JsonTextDecoder moved = std::move(decoder);
  EXPECT_EQ(moved.decode("[2]"), json::array({2}));
  EXPECT_EQ(decoder.decode("[3]"), json::array({3}));  // NOLINT(bugprone-use-after-move): a moved-from decoder still works
}

}  // namespace
}  // namespace tk
