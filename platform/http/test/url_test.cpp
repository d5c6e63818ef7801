/*
 * Pins down with literal cases how addresses are encoded, decoded, split and shortened for
 * messages, and which reason phrase a status gets.
 */
#include "platform/http/url.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PercentEncode, KeepsUnreservedAndEncodesTheRestAsUpperHex) {
  EXPECT_EQ(percentEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(percentEncode("a b&c=d#e?f/g"), "a%20b%26c%3Dd%23e%3Ff%2Fg");
  // In UTF-8 this letter is the two bytes C3 and A9, and each is encoded by itself.
  EXPECT_EQ(percentEncode("é"), "%C3%A9");
  EXPECT_EQ(encodePath("img/a b.jpeg"), "img/a%20b.jpeg");
  // Query components keep the characters a filter language reads, never those that end a parameter.
  EXPECT_EQ(encodeQueryComponent("in.(1,\"a&b\")"), "in.(1,%22a%26b%22)");
}

TEST(PercentDecode, RoundTripsAndRejectsMalformedSequences) {
  EXPECT_EQ(percentDecode(percentEncode("a,b \"c\" % é")), "a,b \"c\" % é");
  // One hex digit is missing here; in the next case neither character is one.
  EXPECT_EQ(percentDecode("%2"), std::nullopt);
  EXPECT_EQ(percentDecode("%zz"), std::nullopt);
}

TEST(UrlParse, SplitsAddressesAndRefusesOthers) {
  auto u = Url::parse("https://Example.test/rest/v1/t?select=*#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  // The host keeps its capital letter; only the scheme is put into lower case.
  EXPECT_EQ(u->host, "Example.test");
  EXPECT_EQ(u->port, "443");
  EXPECT_EQ(u->path, "/rest/v1/t");
  EXPECT_EQ(u->query, "select=*");
  EXPECT_EQ(u->target(), "/rest/v1/t?select=*");

  // Colons inside the brackets belong to the host, and only the one after them starts the port.
  auto v6 = Url::parse("ws://[::1]:8080");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, "8080");
  EXPECT_EQ(v6->path, "/");

  EXPECT_FALSE(Url::parse("file:///etc/passwd"));
  EXPECT_FALSE(Url::parse("http://user:pw@host/"));
  EXPECT_FALSE(Url::parse("http:///path"));
  EXPECT_FALSE(Url::parse("http://host:12ab/"));
}

TEST(UrlRedaction, DropsTheQueryWhereKeysTravel) {
  EXPECT_EQ(redactUrl("wss://h.test/realtime/v1/websocket?apikey=secret&vsn=1.0.0"), "wss://h.test/realtime/v1/websocket");
  EXPECT_EQ(redactUrl("http://127.0.0.1:5000/a?b"), "http://127.0.0.1:5000/a");
  // Without "://" this does not parse, so the text is just cut at the question mark.
  EXPECT_EQ(redactUrl("nonsense?key=1"), "nonsense");
}

TEST(ReasonPhrase, KnowsTheCommonStatuses) {
  EXPECT_EQ(reasonPhraseFor(404), "Not Found");
  EXPECT_EQ(reasonPhraseFor(429), "Too Many Requests");
  EXPECT_EQ(reasonPhraseFor(799), "");
}

}  // namespace
}  // namespace platform
