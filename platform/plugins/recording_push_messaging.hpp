/*
 * Stands in for push messaging in tests, with no host behind it: the queries return futures
 * already completed from public fields, and three controllers feed the streams. requestPermission
 * and getNotificationSettings share one status, so the outcome of a request shows in later reads.
 * The token is shared in the same way between getToken and refreshToken. A test sets the fields,
 * runs the code under test, then reads the recorded requests, topics and counters.
 */
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugins/push_messaging.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace platform::plugins {

// Answers from what the test set: the permission (a request turns
// `notDetermined` into `answerToRequest`), the tokens, the launch push (given
// once); topics are recorded, or refused with `topicFailure`. The streams are
// driven with `refreshToken`, `receive` and `open`.
class RecordingPushMessaging final : public PushMessaging {
 public:
  tk::Future<NotificationSettings> requestPermission(PermissionOptions options) override {
    permissionRequests.push_back(options);
    // Only an undecided status moves. With the defaults, a first request turns notDetermined into
    // authorized; a second is still recorded but leaves the status alone, even if answerToRequest
    // has changed since.
    if (status == AuthorizationStatus::notDetermined) status = answerToRequest;
    return tk::Future<NotificationSettings>::value({.authorizationStatus = status});
  }
  tk::Future<NotificationSettings> getNotificationSettings() override {
    return tk::Future<NotificationSettings>::value({.authorizationStatus = status});
  }
  tk::Future<std::optional<std::string>> getAPNSToken() override {
    ++apnsTokenReads;
    return tk::Future<std::optional<std::string>>::value(apnsToken);
  }
  tk::Future<std::optional<std::string>> getToken() override {
    ++tokenReads;
    return tk::Future<std::optional<std::string>>::value(token);
  }
  tk::Future<void> subscribeToTopic(std::string topic) override {
    // A refused topic is not added to topics. The failure is not consumed, so later subscriptions
    // fail too until the test clears it.
    if (topicFailure) return tk::Future<void>::error(topicFailure);
    topics.push_back(std::move(topic));
    return tk::Future<void>::value();
  }
  tk::Future<std::optional<PushMessage>> getInitialMessage() override {
    // The exchange empties the field, so a second call answers none unless the test sets a new
    // message.
    return tk::Future<std::optional<PushMessage>>::value(std::exchange(initialMessage, std::nullopt));
  }

  tk::Stream<std::string> onTokenRefresh() override { return _tokenRefresh.stream(); }
  tk::Stream<PushMessage> onMessage() override { return _messages.stream(); }
  tk::Stream<PushMessage> onMessageOpenedApp() override { return _opened.stream(); }

  void refreshToken(std::string newToken) {
    // Copied before the move below empties newToken, and set before the event goes out, so a
    // listener calling getToken gets the new value.
    token = newToken;
    _tokenRefresh.add(std::move(newToken));
  }
  // The token field is left as it was, so getToken keeps answering the previous one.
  void failTokenRefresh(std::exception_ptr error) { _tokenRefresh.addError(std::move(error)); }
  void receive(PushMessage message) { _messages.add(std::move(message)); }
  void open(PushMessage message) { _opened.add(std::move(message)); }

  AuthorizationStatus status = AuthorizationStatus::notDetermined;
  AuthorizationStatus answerToRequest = AuthorizationStatus::authorized;
  std::optional<std::string> apnsToken;
  std::optional<std::string> token;
  std::optional<PushMessage> initialMessage;
  std::exception_ptr topicFailure;

  std::vector<PermissionOptions> permissionRequests;
  std::vector<std::string> topics;
  int apnsTokenReads = 0;
  int tokenReads = 0;

 private:
  tk::StreamController<std::string> _tokenRefresh = tk::StreamController<std::string>::broadcast();
  tk::StreamController<PushMessage> _messages = tk::StreamController<PushMessage>::broadcast();
  tk::StreamController<PushMessage> _opened = tk::StreamController<PushMessage>::broadcast();
};

}  // namespace platform::plugins
