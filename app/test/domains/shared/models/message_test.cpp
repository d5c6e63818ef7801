/*
 * Pins down the JSON form of a chat message and what is left out of it. Reading accepts keys in
 * another order and unknown ones, but fails on a missing or mistyped required key. Writing gives a
 * fixed set of keys, so tool calls and the loading flag are lost on a round trip. New messages
 * take their date from the clock of the event loop in place.
 */
#include "app/lib/domains/shared/models/message.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "toolkit/async/event_loop.hpp"

namespace quorvel {
namespace {

using ::testing::IsEmpty;

TEST(Message, WritesTheFiveCamelCaseKeysInOrder) {
  auto message = Message::fromJson(
      Json::parse(R"({"id": "m1", "role": "user", "date": "2025-01-01T08:00:00.000Z", "content": "Bonjour"})"));
  EXPECT_FALSE(message.isInitialMessage());
  EXPECT_FALSE(message.isLoading());
  EXPECT_EQ(message.roleData(), MessageRole::user);
  EXPECT_EQ(
      message.toJson().dump(),
      R"({"id":"m1","role":"user","date":"2025-01-01T08:00:00.000Z","content":"Bonjour","isInitialMessage":false})");

  // Shuffled keys and an unknown one: the output returns to the fixed order and drops "extra". The
  // date "d" passes because it is kept as text and not parsed.
  auto greeting = Message::fromJson(Json::parse(
      R"({"isInitialMessage": true, "content": "Salut", "date": "d", "role": "assistant", "id": "m0", "extra": 1})"));
  EXPECT_TRUE(greeting.isInitialMessage());
  EXPECT_EQ(greeting.toJson().dump(),
            R"({"id":"m0","role":"assistant","date":"d","content":"Salut","isInitialMessage":true})");
}

TEST(Message, ToolCallsAndTheLoadingFlagStayInMemory) {
  auto message = Message::fromJson(Json::parse(R"({"id": "m", "role": "assistant", "date": "d", "content": ""})"));
  auto writing = message.copyWith({CoachToolCall("t1", "create_sheet")}, "Je crée ta fiche");
  EXPECT_EQ(writing.toolCalls().size(), 1u);
  EXPECT_EQ(writing.content(), "Je crée ta fiche");
  // Leaving out the content keeps the current text instead of clearing it.
  EXPECT_EQ(writing.copyWith(writing.toolCalls()).content(), "Je crée ta fiche");

  auto back = Message::fromJson(writing.toJson());
  EXPECT_THAT(back.toolCalls(), IsEmpty());
  EXPECT_EQ(back.content(), "Je crée ta fiche");
  EXPECT_FALSE(writing.toJson().contains("toolCalls"));

  auto loader = Message::loader();
  EXPECT_TRUE(loader.isLoading());
  EXPECT_EQ(loader.id(), "loader");
  EXPECT_EQ(loader.role(), "assistant");
  EXPECT_FALSE(loader.toJson().contains("isLoading"));
}

TEST(Message, MistypedKeysFailTheRead) {
  // In turn: no id, a numeric id, a null date, and a text for the flag. The flag may be missing,
  // but when present it must be a boolean.
  for (const char* text :
       {R"({"role": "user", "date": "d", "content": "c"})", R"({"id": 1, "role": "user", "date": "d", "content": "c"})",
        R"({"id": "m", "role": "user", "date": null, "content": "c"})",
        R"({"id": "m", "role": "user", "date": "d", "content": "c", "isInitialMessage": "yes"})"}) {
    EXPECT_THROW(Message::fromJson(Json::parse(text)), JsonReadError) << text;
  }
}

TEST(Message, CreateStampsAUuidAndTheUtcDate) {
  tk::FakeClock clock;
  // Has to exist before create(), which is given no clock. The fake clock's start gives the date
  // expected below.
  tk::EventLoop loop{clock};
  auto message = Message::create(MessageRole::user, "Question ?");
  EXPECT_EQ(message.date(), "2025-01-01T00:00:00.000Z");
  // The text form of a UUID: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(message.id().size(), 36u);
  EXPECT_EQ(message.role(), "user");
  // The clock has not moved between the two, so the id cannot depend on the time alone.
  EXPECT_NE(Message::create(MessageRole::user, "x").id(), message.id());
}

}  // namespace
}  // namespace quorvel
