/*
 * Pins the standard codecs to their byte format and checks the values they carry. Hand-written
 * streams are decoded, compared and encoded again, so an error made alike in encoder and decoder
 * still shows. Further tests cover bit-exact round trips, the choice of integer width, malformed
 * input that must be refused, the envelopes around method calls, and conversion to and from JSON.
 * Decoding gives a result that is tested before use, so bad input is a false result, not an
 * exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "toolkit/channels/standard_message_codec.hpp"
#include "toolkit/channels/standard_method_codec.hpp"

namespace {

using tk::ByteBuffer;
using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;
using tk::StandardMessageCodec;
using tk::StandardMethodCodec;

ByteBuffer cat(std::initializer_list<ByteBuffer> parts) {
  ByteBuffer out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

ByteBuffer repeat(std::uint8_t byte, std::size_t n) { return ByteBuffer(n, byte); }

struct HandWritten {
  const char* name;
  ByteBuffer bytes;
  EncodableValue value;
};

// Each stream is written from the format's definition, not from the encoder.
std::vector<HandWritten> handWrittenStreams() {
  // The first byte is the type tag, and numbers are little-endian. Padding counts from the start
  // of the message: in "int32 list aligned to 4" the tag and length fill offsets 0 and 1, two
  // zeros follow, and the elements begin at 4. In "map with aligned double" six bytes come first,
  // so two zeros bring the double to offset 8. A length up to 253 takes one byte; 254 announces a
  // uint16, so 254 itself is FE FE 00, and 255 announces a uint32, so 65536 is FF 00 00 01 00.
  return {
      {"null", {0x00}, {}},
      {"true", {0x01}, true},
      {"false", {0x02}, false},
      {"int32", {0x03, 0xFE, 0xFF, 0xFF, 0xFF}, -2},
      {"int64 colour", {0x04, 0x33, 0x22, 0x11, 0xFF, 0x00, 0x00, 0x00, 0x00}, 0xFF112233LL},
      {"int64 minimum", {0x04, 0, 0, 0, 0, 0, 0, 0, 0x80}, std::numeric_limits<std::int64_t>::min()},
      {"float64 aligned to 8", {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1.0},
      {"utf-8 string", {0x07, 0x02, 0xC3, 0xA9}, "\u00e9"},
      {"empty string", {0x07, 0x00}, ""},
      {"uint8 list", {0x08, 0x02, 0x01, 0xFF}, std::vector<std::uint8_t>{1, 255}},
      {"int32 list aligned to 4", {0x09, 0x02, 0, 0, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
       std::vector<std::int32_t>{1, -1}},
      {"int64 list aligned to 8", {0x0A, 0x01, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0},
       std::vector<std::int64_t>{2}},
      {"float32 list aligned to 4", {0x0E, 0x01, 0, 0, 0x00, 0x00, 0x80, 0x3F}, std::vector<float>{1.0F}},
      {"float64 list aligned to 8", {0x0B, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0},
       std::vector<double>{-2.0}},
      {"empty float64 list still aligned", {0x0B, 0x00, 0, 0, 0, 0, 0, 0}, std::vector<double>{}},
      {"list", {0x0C, 0x02, 0x03, 0x01, 0, 0, 0, 0x07, 0x01, 'a'}, EncodableList{1, "a"}},
      // The double inside the map is aligned from the start of the whole message.
      {"map with aligned double", {0x0D, 0x01, 0x07, 0x01, 'k', 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40},
       EncodableMap{{"k", 2.5}}},
      {"map keeps its order and non-string keys", {0x0D, 0x02, 0x07, 0x01, 'z', 0x00, 0x03, 0x07, 0, 0, 0, 0x01},
       EncodableMap{{"z", nullptr}, {7, true}}},
      {"length 253 in one byte", cat({{0x07, 0xFD}, repeat('x', 253)}), std::string(253, 'x')},
      {"length 254 as 254 + uint16", cat({{0x07, 0xFE, 0xFE, 0x00}, repeat('x', 254)}), std::string(254, 'x')},
      {"length 65535 as 254 + uint16", cat({{0x08, 0xFE, 0xFF, 0xFF}, repeat(7, 65535)}),
       std::vector<std::uint8_t>(65535, 7)},
      {"length 65536 as 255 + uint32", cat({{0x08, 0xFF, 0x00, 0x00, 0x01, 0x00}, repeat(7, 65536)}),
       std::vector<std::uint8_t>(65536, 7)},
  };
}

TEST(StandardMessageCodec, DecodesHandWrittenStreamsAndWritesTheSameBytes) {
  for (const auto& c : handWrittenStreams()) {
    SCOPED_TRACE(c.name);
    auto decoded = StandardMessageCodec::decodeMessage(c.bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, c.value);
    // Integers of different widths compare equal, so the variant index is checked too; otherwise
    // an int64 decoded as an int32 would pass.
    EXPECT_EQ(decoded->variant().index(), c.value.variant().index());
    EXPECT_EQ(StandardMessageCodec::encodeMessage(c.value), c.bytes);
  }
}

TEST(StandardMessageCodec, RoundTripsNestedValuesOfEveryTypeBitExactly) {
  // A NaN with 0x123 in its low bits; a codec that wrote some standard NaN instead of copying the
  // bits would lose them.
  const double nanWithPayload = std::bit_cast<double>(0x7FF8000000000123ULL);
  const EncodableValue value = EncodableMap{
      {"null", nullptr},
      {"bools", EncodableList{true, false}},
      {"ints", EncodableList{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                             EncodableValue::int64(5), std::numeric_limits<std::int64_t>::max()}},
      {"doubles", EncodableList{-0.0, nanWithPayload, std::numeric_limits<double>::infinity(), 0.1}},
      {"text", "naïve \xF0\x9F\x98\x80 \u00e9t\u00e9"},
      {"bytes", std::vector<std::uint8_t>{0, 1, 2}},
      {"i32", std::vector<std::int32_t>{-1, 0, 1}},
      {"i64", std::vector<std::int64_t>{0xFFFFFFFFFFLL}},
      {"f32", std::vector<float>{1.5F, -0.0F}},
      {"f64", std::vector<double>{nanWithPayload, 2.25}},
      {EncodableList{1, 2}, EncodableMap{{3.5, "double key"}}},
      {"empty", EncodableList{EncodableList{}, EncodableMap{}, std::vector<double>{}}},
  };
  const auto bytes = StandardMessageCodec::encodeMessage(value);
  auto decoded = StandardMessageCodec::decodeMessage(bytes);
  ASSERT_TRUE(decoded) << decoded.error();
  // Compares bytes because == on doubles cannot show bit-exactness: a NaN is unequal to itself,
  // and -0.0 equals 0.0.
  EXPECT_EQ(StandardMessageCodec::encodeMessage(*decoded), bytes);

  const auto& map = decoded->get<EncodableMap>();
  // The int64 that fits in 32 bits stays 64 bits wide.
  EXPECT_TRUE(map.at("ints").get<EncodableList>()[2].is<std::int64_t>());
  EXPECT_EQ(std::bit_cast<std::uint64_t>(map.at("doubles").get<EncodableList>()[1].get<double>()),
            0x7FF8000000000123ULL);
  // signbit tells -0.0 from 0.0, which == cannot.
  EXPECT_TRUE(std::signbit(map.at("doubles").get<EncodableList>()[0].get<double>()));
  EXPECT_EQ(map.at("text"), value.get<EncodableMap>().at("text"));
  EXPECT_EQ(map.at(EncodableList{1, 2}), (EncodableMap{{3.5, "double key"}}));
}

TEST(StandardMessageCodec, WritesIntegersInTheNarrowestWidthTheyWereBuiltFrom) {
  // 42 fits in 32 bits, so a long is narrowed to tag 0x03.
  EXPECT_EQ(StandardMessageCodec::encodeMessage(42L)[0], 0x03);
  // 4278190080 is above the int32 maximum, so it widens to tag 0x04 rather than turning negative.
  EXPECT_EQ(StandardMessageCodec::encodeMessage(std::uint32_t{0xFF000000})[0], 0x04);
  // One below the int32 minimum of -2147483648.
  EXPECT_EQ(StandardMessageCodec::encodeMessage(std::int64_t{-2147483649LL})[0], 0x04);
  // int64() asks for the wide form, and even 1 keeps it.
  EXPECT_EQ(StandardMessageCodec::encodeMessage(EncodableValue::int64(1))[0], 0x04);
  EXPECT_EQ(EncodableValue(3), EncodableValue::int64(3));  // equal by value across widths
  // 2^64 - 1 does not fit in an int64; the constructor throws instead of wrapping to -1.
  EXPECT_THROW((void)EncodableValue{std::numeric_limits<std::uint64_t>::max()}, std::out_of_range);
}

TEST(StandardMessageCodec, RejectsMalformedMessagesWithoutCrashing) {
  // The two huge lists claim 4294967295 elements and 268435455 doubles in a few bytes. A decoder
  // that reserved memory for the claimed length before comparing it with the bytes left would ask
  // for gigabytes.
  const std::vector<std::pair<const char*, ByteBuffer>> cases = {
      {"empty", {}},
      {"truncated int32", {0x03, 0x01, 0x02}},
      {"truncated padding", {0x06, 0, 0}},
      {"unknown type", {0x05, 0x01, '1'}},
      {"type beyond the table", {0x0F}},
      {"trailing bytes", {0x00, 0x00}},
      {"string longer than the message", {0x07, 0x05, 'a'}},
      {"invalid utf-8", {0x07, 0x02, 0xC3, 0x28}},
      {"overlong utf-8", {0x07, 0x02, 0xC0, 0xAF}},
      {"huge list", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge float64 list", {0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0}},
      {"truncated uint16 length", {0x07, 0xFE, 0x01}},
      {"map missing its value", {0x0D, 0x01, 0x00}},
      {"nesting without end", cat({[] {
         ByteBuffer b;
         // Each pair opens a list of one element, 100000 deep with no innermost value; recursion
         // without a limit could exhaust the stack before the input ends.
         for (int i = 0; i < 100000; ++i) b.insert(b.end(), {0x0C, 0x01});
         return b;
       }()})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto decoded = StandardMessageCodec::decodeMessage(bytes);
    EXPECT_FALSE(decoded);
  }
}

TEST(StandardMethodCodec, EncodesCallsAndEnvelopesAsWritten) {
  const ByteBuffer call = {0x07, 0x01, 'm', 0x03, 0x01, 0, 0, 0};
  // A call has no marker byte: it is the name and then the arguments, as two values back to back.
  EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", 1}), call);
  auto decodedCall = StandardMethodCodec::decodeMethodCall(call);
  ASSERT_TRUE(decodedCall);
  EXPECT_EQ(*decodedCall, (tk::MethodCall{"m", 1}));
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(ByteBuffer{0x03, 1, 0, 0, 0, 0x00}));  // name not a string

  // Success: the marker byte counts for the double's alignment.
  const ByteBuffer success = {0x00, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
  // The marker and the tag fill offsets 0 and 1, so six zeros lead to the double at offset 8.
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(2.5), success);
  auto ok = StandardMethodCodec::decodeEnvelope(success);
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::get<EncodableValue>(*ok), EncodableValue(2.5));

  // 0x01 marks an error; code, message and details follow as three values: "fail", null for the
  // absent message, and the int32 7.
  const ByteBuffer error = {0x01, 0x07, 0x04, 'f', 'a', 'i', 'l', 0x00, 0x03, 0x07, 0, 0, 0};
  EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("fail", std::nullopt, 7), error);
  auto failed = StandardMethodCodec::decodeEnvelope(error);
  ASSERT_TRUE(failed);
  const auto& e = std::get<tk::PlatformException>(*failed);
  EXPECT_EQ(e.code(), "fail");
  EXPECT_EQ(e.message(), std::nullopt);
  EXPECT_EQ(e.details(), EncodableValue(7));

  // A sender may add a stack trace after the details.
  auto traced = StandardMethodCodec::decodeEnvelope(cat({error, {0x07, 0x01, 's'}}));
  ASSERT_TRUE(traced);
  EXPECT_EQ(std::get<tk::PlatformException>(*traced).stacktrace(), "s");

  // No marker at all, then a marker that is neither 0x00 nor 0x01.
  EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(ByteBuffer{}));
  EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(ByteBuffer{0x02, 0x00}));
  EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(ByteBuffer{0x01, 0x03, 1, 0, 0, 0, 0x00, 0x00}));  // code not text
}

TEST(EncodableValue, ConvertsFromAndToJson) {
  const auto json = nlohmann::ordered_json::parse(R"({"z": 1, "a": [true, null, 2.5, "x"], "big": 4294967296})");
  const auto value = EncodableValue::fromJson(json);
  const auto& map = value.get<EncodableMap>();
  EXPECT_EQ(map.begin()->first, EncodableValue("z"));  // object order kept
  EXPECT_TRUE(map.at("z").is<std::int32_t>());
  // 4294967296 is 2^32, too wide for an int32, while the 1 above stays narrow.
  EXPECT_TRUE(map.at("big").is<std::int64_t>());
  EXPECT_EQ(map.at("a"), (EncodableList{true, nullptr, 2.5, "x"}));
  auto back = value.toJson();
  ASSERT_TRUE(back);
  // Comparing the dumped text checks the key order along with the values.
  EXPECT_EQ(back->dump(), json.dump());

  // JSON object keys are strings and JSON has no NaN, so both conversions report failure instead
  // of putting something else in their place.
  EXPECT_FALSE((EncodableValue(EncodableMap{{1, "one"}}).toJson()));
  EXPECT_FALSE(EncodableValue(std::nan("")).toJson());
  // A typed byte list becomes a plain array of numbers, so its type is lost on the way to JSON.
  EXPECT_EQ(EncodableValue(std::vector<std::uint8_t>{1, 2}).toJson()->dump(), "[1,2]");
}

}  // namespace
