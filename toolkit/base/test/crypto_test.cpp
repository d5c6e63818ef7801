/*
 * Checks the Base64 codecs, SHA-256 and the random generators. Where the result is fixed it is
 * compared with published vectors; where it is random, the tests check size, pattern and
 * distinctness. The round trips also feed random bytes to the codecs, so they must hold for
 * whatever bytes come.
 */
#include "toolkit/base/crypto.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tk {
namespace {

using ::testing::MatchesRegex;

struct Vector {
  const char* bytes;
  const char* base64;
  const char* base64Url;
};

// RFC 4648, section 10.
constexpr Vector kRfc4648[] = {
    {"", "", ""},
    {"f", "Zg==", "Zg"},
    {"fo", "Zm8=", "Zm8"},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg"},
    {"fooba", "Zm9vYmE=", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
};

TEST(Base64Test, KnownVectors) {
  for (const auto& [bytes, base64, base64Url] : kRfc4648) {
    EXPECT_EQ(base64Encode(bytes), base64);
    EXPECT_EQ(base64Decode(base64), bytes);
    EXPECT_EQ(base64UrlEncode(bytes), base64Url);
    EXPECT_EQ(base64UrlDecode(base64Url), bytes);
    // The URL form is also accepted padded.
    EXPECT_EQ(base64UrlDecode(base64), bytes);
  }
}

TEST(Base64Test, AlphabetsDifferOnlyInTheLastTwoCharacters) {
  // These bytes split into the 6-bit values 62, 63, 62, 63, the two whose characters differ
  // between the alphabets.
  const std::string bytes{"\xfb\xff\xbf", 3};
  EXPECT_EQ(base64Encode(bytes), "+/+/");
  EXPECT_EQ(base64UrlEncode(bytes), "-_-_");
  EXPECT_EQ(base64UrlDecode("-_-_"), bytes);
  EXPECT_EQ(base64Decode("-_-_"), std::nullopt);
  EXPECT_EQ(base64UrlDecode("+/+/"), std::nullopt);
}

TEST(Base64Test, RejectsMalformedText) {
  // The standard form needs its exact padding, so even "Zg" fails here.
  for (const char* text : {"Zg", "Zg=", "Zg===", "Z===", "====", "Z", "Zm9v\n", "Zm 9v", " Zm9v", "Zm9v!A==", "=Zm9",
                           "Zg==Zg==", "Zm=v"}) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << '"' << text << '"';
  }
  // "Zg" is not in this list, since the URL form may omit padding. A single "Z" carries 6 bits,
  // too few for a byte.
  for (const char* text : {"Z", "Z===", "Zg===", "Zm9vY", "Zm=v", "Zm9v\n", "Zm9v!A"}) {
    EXPECT_EQ(base64UrlDecode(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(Base64Test, BinaryRoundTrips) {
  // The sizes leave remainders of 1, 2 and 0 when divided by 3, which covers each kind of padding.
  for (std::size_t size : {1u, 2u, 3u, 255u, 4096u}) {
    const auto random = randomBytes(size);
    const std::string bytes(random.begin(), random.end());
    EXPECT_EQ(base64Encode(random), base64Encode(bytes));
    EXPECT_EQ(base64UrlEncode(random), base64UrlEncode(bytes));
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
  }
  // Null bytes must count as data and not end the text.
  const std::string zeros(5, '\0');
  EXPECT_EQ(base64Decode(base64Encode(zeros)), zeros);
}

TEST(Sha256Test, KnownDigests) {
  // FIPS 180-2 examples.
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // At 56 bytes the message leaves no room for its length in the first 64-byte block, so padding
  // spills into a second.
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256Hex(std::string(1'000'000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(RandomTest, UuidsAreVersion4AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const auto uuid = uuidV4();
    // The 4 is the version; 8, 9, a or b holds the variant bits 10.
    ASSERT_THAT(uuid, MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(RandomTest, RandomBytesHaveTheSizeAskedFor) {
  EXPECT_TRUE(randomBytes(0).empty());
  EXPECT_EQ(randomBytes(33).size(), 33u);
  EXPECT_NE(randomBytes(32), randomBytes(32));
}

}  // namespace
}  // namespace tk
