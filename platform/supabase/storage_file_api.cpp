/*
 * Uploads, removes, signs, downloads and addresses the objects of one bucket over HTTP. The calls
 * that send a request share one path: clean the object path, build the request, await the
 * authorized headers, send, and turn an answer that is not ok into a StorageException through
 * storageErrorFrom. The object path is checked before the first await, so a bad one costs no
 * request. Members are likewise read before that await, and afterwards the code works only with
 * locals, because the API object may be gone by then.
 */
#include "platform/supabase/storage_file_api.hpp"

#include "platform/http/url.hpp"
#include "platform/supabase/detail/json_members.hpp"
#include "platform/supabase/storage_exception.hpp"

namespace platform::supabase {

using detail::textMember;

namespace {

// Fills the three texts from the body where it can and from the HTTP answer where it cannot. A 502
// with the plain body "Bad gateway" gives that text as message, "502" as statusCode and an empty
// error. A JSON body without a message falls back to the reason phrase.
StorageException storageErrorFrom(const HttpResponse& response) {
  std::string message;
  std::string statusCode;
  std::string error;
  try {
    auto body = nlohmann::json::parse(response.body);
    if (body.is_object()) {
      message = textMember(body, "message");
      statusCode = textMember(body, "statusCode");
      error = textMember(body, "error");
      // The short code may come under either name; "error" is preferred.
      if (error.empty()) error = textMember(body, "code");
    }
  } catch (const nlohmann::json::exception&) {
    message = response.body;
  }
  if (message.empty()) message = response.reason;
  if (statusCode.empty()) statusCode = std::to_string(response.status);
  return StorageException(std::move(message), std::move(statusCode), std::move(error));
}

// The path without empty segments; nothing when a segment is "." or "..".
std::optional<std::string> cleanPath(const std::string& path) {
  std::string out;
  std::size_t from = 0;
  while (from <= path.size()) {
    auto to = path.find('/', from);
    // The last segment has no slash after it and runs to the end. Then from becomes size + 1,
    // which ends the loop. "/img//a.png" is cut into "", "img", "" and "a.png", and gives
    // "img/a.png".
    if (to == std::string::npos) to = path.size();
    const auto segment = std::string_view(path).substr(from, to - from);
    // Only whole segments are compared, so a name such as "a..b" passes.
    if (segment == "." || segment == "..") return std::nullopt;
    if (!segment.empty()) {
      if (!out.empty()) out.push_back('/');
      out += segment;
    }
    from = to + 1;
  }
  // An empty path, or one made of slashes alone, names no object and is refused too.
  if (out.empty()) return std::nullopt;
  return out;
}

std::string checkedPath(const std::string& path) {
  auto clean = cleanPath(path);
  // This error is made here, with a "400" of its own, so callers handle a bad path as they do an
  // error answer.
  if (!clean) throw StorageException("invalid object path: " + path, "400", "invalid_path");
  return *clean;
}

}  // namespace

FileObject FileObject::fromJson(const nlohmann::json& json) {
  FileObject o;
  if (!json.is_object()) return o;
  o.name = textMember(json, "name");
  o.id = textMember(json, "id");
  o.bucketId = textMember(json, "bucket_id");
  o.createdAt = textMember(json, "created_at");
  o.updatedAt = textMember(json, "updated_at");
  if (auto it = json.find("metadata"); it != json.end()) o.metadata = *it;
  return o;
}

tk::Future<std::string> StorageFileApi::upload(std::string path, Bytes bytes, FileOptions options) const {
  auto context = _context;  // the API object may go while this runs
  // Copied because the fallback key needs the bucket name after the awaits.
  const auto bucket = _bucket;
  const auto clean = checkedPath(path);
  HttpRequest request{.method = "POST",
                      .url = context->url + "/storage/v1/object/" + encodePathSegment(bucket) + "/" + encodePath(clean),
                      .timeout = context->timeout};
  request.headers = co_await context->authorizedHeaders();
  request.headers.add("Content-Type", options.contentType);
  request.headers.add("cache-control", "max-age=" + options.cacheControl);
  request.headers.add("x-upsert", options.upsert ? "true" : "false");
  request.body.assign(bytes.begin(), bytes.end());
  auto response = co_await context->http->send(std::move(request));
  if (!response.ok()) throw storageErrorFrom(response);
  std::string key;
  try {
    key = textMember(nlohmann::json::parse(response.body), "Key");
  } catch (const nlohmann::json::exception&) {
    // An answer without a key: the key is known anyway.
  }
  // The fallback is built from the cleaned path, matching the address used: bucket "docs" and path
  // "/a//b.png" give "docs/a/b.png".
  co_return key.empty() ? bucket + "/" + clean : key;
}

tk::Future<std::vector<FileObject>> StorageFileApi::remove(std::vector<std::string> paths) const {
  auto context = _context;
  nlohmann::json prefixes = nlohmann::json::array();
  // One bad path fails the whole call before anything is removed.
  for (const auto& p : paths) prefixes.push_back(checkedPath(p));
  HttpRequest request{.method = "DELETE",
                      .url = context->url + "/storage/v1/object/" + encodePathSegment(_bucket),
                      .timeout = context->timeout};
  request.headers = co_await context->authorizedHeaders();
  request.headers.add("Content-Type", "application/json");
  request.body = nlohmann::json{{"prefixes", prefixes}}.dump();
  auto response = co_await context->http->send(std::move(request));
  if (!response.ok()) throw storageErrorFrom(response);
  std::vector<FileObject> removed;
  // Parsing without exceptions: malformed text gives a discarded value, which is not an array, so
  // the list comes back empty. The removal has succeeded by then, so an unreadable body is no
  // failure.
  auto body = response.body.empty() ? nlohmann::json::array() : nlohmann::json::parse(response.body, nullptr, false);
  if (body.is_array()) {
    for (const auto& o : body) removed.push_back(FileObject::fromJson(o));
  }
  co_return removed;
}

tk::Future<std::string> StorageFileApi::createSignedUrl(std::string path, std::int64_t expiresIn) const {
  auto context = _context;
  const auto clean = checkedPath(path);
  HttpRequest request{
      .method = "POST",
      .url = context->url + "/storage/v1/object/sign/" + encodePathSegment(_bucket) + "/" + encodePath(clean),
      .timeout = context->timeout};
  request.headers = co_await context->authorizedHeaders();
  request.headers.add("Content-Type", "application/json");
  request.body = nlohmann::json{{"expiresIn", expiresIn}}.dump();
  auto response = co_await context->http->send(std::move(request));
  if (!response.ok()) throw storageErrorFrom(response);
  std::string signedPath;
  try {
    signedPath = textMember(nlohmann::json::parse(response.body), "signedURL");
  } catch (const nlohmann::json::exception&) {
  }
  // Unlike upload, there is nothing to fall back on: without the member, or with a body that does
  // not parse, the call fails even though the status was ok.
  if (signedPath.empty()) throw StorageException("answer without a signed address", std::to_string(response.status), "");
  // A full address is returned as it is. A relative one, such as "object/sign/docs/a.png?token=t",
  // first gets its leading slash and is then put behind the service's base path.
  if (signedPath.starts_with("http://") || signedPath.starts_with("https://")) co_return signedPath;
  if (!signedPath.starts_with('/')) signedPath.insert(0, "/");
  co_return context->url + "/storage/v1" + signedPath;
}

tk::Future<Bytes> StorageFileApi::download(std::string path) const {
  auto context = _context;
  const auto clean = checkedPath(path);
  HttpRequest request{
      .method = "GET",
      .url = context->url + "/storage/v1/object/" + encodePathSegment(_bucket) + "/" + encodePath(clean),
      .timeout = context->timeout};
  request.headers = co_await context->authorizedHeaders();
  auto response = co_await context->http->send(std::move(request));
  if (!response.ok()) throw storageErrorFrom(response);
  co_return toBytes(response.body);
}

std::string StorageFileApi::getPublicUrl(const std::string& path) const {
  // A refused path does not throw here, unlike in the other calls; the address is then built from
  // an empty path.
  const auto clean = cleanPath(path).value_or("");
  return _context->url + "/storage/v1/object/public/" + encodePathSegment(_bucket) + "/" + encodePath(clean);
}

}  // namespace platform::supabase
