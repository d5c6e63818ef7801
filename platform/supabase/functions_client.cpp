/*
 * Calls a named function over HTTP and turns the answer into a FunctionResponse. Both public
 * methods go through run, which builds the request from the shared context, sends it, and throws
 * FunctionException when the status is not ok. Otherwise the body is decoded by its media type. In
 * streamed mode a successful event stream is handed over unread, while any other answer is first
 * collected into one string and then treated like a plain one.
 */
#include "platform/supabase/functions_client.hpp"

#include "platform/http/url.hpp"
#include "platform/supabase/functions_exception.hpp"
#include "toolkit/async/completer.hpp"

namespace platform::supabase {

namespace {

std::string mediaType(const HttpHeaders& headers) {
  std::string type(headers.get("Content-Type").value_or(""));
  // Without a parameter find gives npos and the whole value stays; "Application/JSON;
  // charset=utf-8" ends up as "application/json".
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

// Expects the lower-cased output of mediaType; the suffix test also takes types such as
// "application/problem+json".
bool isJsonType(const std::string& type) { return type == "application/json" || type.ends_with("+json"); }

// Takes its context and headers by reference, so the caller must keep both alive until the result
// is ready; run does so by awaiting it at once.
tk::Future<FunctionData> decode(const ServiceContext& context, const HttpHeaders& headers, std::string body) {
  if (body.empty()) co_return std::monostate{};
  const auto type = mediaType(headers);
  if (isJsonType(type)) co_return std::move(*co_await context.decodeJson(std::move(body)));
  if (type == "application/octet-stream") co_return toBytes(body);
  co_return body;
}

// A body labelled JSON that does not parse is kept as text, so the caller still gets the exception
// with the HTTP status instead of a parse error.
nlohmann::json detailsOf(const HttpHeaders& headers, const std::string& body) {
  if (body.empty()) return nullptr;
  if (isJsonType(mediaType(headers))) {
    try {
      return nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception&) {
      // Fall back to the text.
    }
  }
  return body;
}

// Reads a streamed body to its end.
tk::Future<std::string> collect(tk::Stream<std::string> stream) {
  tk::Completer<std::string> completer;
  auto future = completer.future();
  auto text = std::make_shared<std::string>();
  // Held in shared storage because the error handler needs the subscription, yet is created before
  // listen returns it.
  auto sub = std::make_shared<tk::StreamSubscription<std::string>>();
  *sub = stream.listen([text](const std::string& chunk) { *text += chunk; },
                       [completer, sub](std::exception_ptr e) mutable {
                         // The first outcome wins: the check here and in the done handler keeps
                         // the completer from being completed twice.
                         if (!completer.isCompleted()) completer.completeError(e);
                         sub->cancel();
                       },
                       [completer, text]() mutable {
                         if (!completer.isCompleted()) completer.complete(std::move(*text));
                       });
  auto result = co_await future;
  sub->cancel();
  co_return result;
}

}  // namespace

tk::Future<FunctionResponse> FunctionsClient::invoke(std::string name, FunctionInvokeOptions options) const {
  return run(_context, std::move(name), std::move(options), false);
}

tk::Future<FunctionResponse> FunctionsClient::invokeStreamed(std::string name, FunctionInvokeOptions options) const {
  return run(_context, std::move(name), std::move(options), true);
}

// The context is passed by value, so the coroutine keeps it alive across its waits even if the
// client is gone.
tk::Future<FunctionResponse> FunctionsClient::run(std::shared_ptr<const ServiceContext> context, std::string name,
                                                  FunctionInvokeOptions options, bool streamed) {
  HttpRequest request;
  request.method = options.method;
  request.url = context->url + "/functions/v1/" + encodePath(name);
  request.timeout = context->timeout;
  request.headers = co_await context->authorizedHeaders();
  // Stays empty when the options carry no body, and then no Content-Type is set. An empty text
  // body still gets "text/plain", since the type held decides, not the length.
  std::string contentType;
  if (auto* json = std::get_if<nlohmann::json>(&options.body)) {
    request.body = json->dump();
    contentType = "application/json";
  } else if (auto* text = std::get_if<std::string>(&options.body)) {
    request.body = *text;
    contentType = "text/plain";
  } else if (auto* bytes = std::get_if<Bytes>(&options.body)) {
    request.body.assign(bytes->begin(), bytes->end());
    contentType = "application/octet-stream";
  }
  if (!contentType.empty()) request.headers.set("Content-Type", contentType);
  // The caller's fields are set after the derived ones, so their order matters for a Content-Type
  // given in both places.
  for (const auto& [field, value] : options.headers) request.headers.set(field, value);

  if (!streamed) {
    auto response = co_await context->http->send(std::move(request));
    if (!response.ok()) throw FunctionException(response.status, detailsOf(response.headers, response.body), response.reason);
    FunctionResponse result{response.status, response.headers, std::monostate{}};
    result.data = co_await decode(*context, response.headers, std::move(response.body));
    co_return result;
  }

  auto head = co_await context->http->sendStreamed(std::move(request));
  if (head.ok() && mediaType(head.headers) == "text/event-stream") {
    co_return FunctionResponse{head.status, head.headers, head.body};
  }
  // Error details and decoding both need the complete body, so it is read to the end before the
  // status is checked.
  auto body = co_await collect(head.body);
  if (!head.ok()) throw FunctionException(head.status, detailsOf(head.headers, body), head.reason);
  FunctionResponse result{head.status, head.headers, std::monostate{}};
  result.data = co_await decode(*context, head.headers, std::move(body));
  co_return result;
}

}  // namespace platform::supabase
