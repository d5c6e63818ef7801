/*
 * Keeps stored objects as files named by their id under the root directory, with bucket, name,
 * owner, size and type in the storage_objects table. handle() splits the route, checks bucket,
 * user and key, and passes on to the method for the request; reads and overwrites are decided by
 * mayRead(), new names by mayCreate(). Signed links take a second path: sign() or signMany()
 * checks access and issues a token, and signedDownload() later accepts that token in place of a
 * user. migrate() must run first, as it creates the directory and the table.
 */
#include "devbackend/storage_service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "devbackend/jwt.hpp"
#include "devbackend/value_codec.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Gives nothing for a column that holds no text, such as a NULL owner. The other text columns are
// dereferenced unchecked by the callers, so the indexes must follow the column order of their
// SELECT.
std::optional<std::string> textAt(const std::vector<SqlValue>& row, std::size_t i) {
  if (const auto* s = std::get_if<std::string>(&row[i])) return *s;
  return std::nullopt;
}

// Percent-encodes byte by byte but leaves slashes alone, so the path keeps its segments. A space
// (0x20) becomes %20, and a two-byte UTF-8 letter becomes two escapes. The unsigned loop variable
// keeps the shift below from yielding a negative index.
std::string encodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

struct Upload {
  std::string bytes;
  std::string mime;
};

// The file of a multipart/form-data body: the part with a file name, else the first part.
std::optional<Upload> multipartFile(std::string_view body, std::string_view contentType) {
  const auto at = contentType.find("boundary=");
  if (at == std::string_view::npos) return std::nullopt;
  // The 9 is the length of "boundary=". From `boundary="abc"; charset=x` the steps below cut at
  // the semicolon, then drop the quotes, leaving abc.
  std::string boundary{contentType.substr(at + 9)};
  if (const auto semicolon = boundary.find(';'); semicolon != std::string::npos) boundary.resize(semicolon);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + boundary;
  std::optional<Upload> first;
  std::size_t position = body.find(delimiter);
  while (position != std::string_view::npos) {
    position += delimiter.size();
    // Two hyphens right after the delimiter mark the end of the whole body.
    if (body.substr(position, 2) == "--") break;
    if (body.substr(position, 2) == "\r\n") position += 2;
    const auto headerEnd = body.find("\r\n\r\n", position);
    if (headerEnd == std::string_view::npos) return std::nullopt;
    const auto headers = body.substr(position, headerEnd - position);
    // The line break before a delimiter belongs to the delimiter, so it is searched for along with
    // it and left out of the part's bytes. Starting right behind the blank line also lets an empty
    // part match.
    const auto next = body.find("\r\n" + delimiter, headerEnd + 4);
    if (next == std::string_view::npos) return std::nullopt;
    Upload part{std::string{body.substr(headerEnd + 4, next - headerEnd - 4)}, "application/octet-stream"};
    std::string lowered;
    // Lowering keeps every byte in its place, so offsets found in the copy are valid in the
    // original headers, from which the type is cut with its case intact.
    for (char c : headers) lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (const auto type = lowered.find("content-type:"); type != std::string::npos) {
      auto end = lowered.find("\r\n", type);
      // 13 is the length of "content-type:". A header at offset 0 that ends at 23, "Content-Type:
      // image/png", yields 10 characters, " image/png", and the loop below drops the leading
      // space.
      part.mime = std::string{headers.substr(type + 13, (end == std::string::npos ? headers.size() : end) - type - 13)};
      while (!part.mime.empty() && part.mime.front() == ' ') part.mime.erase(0, 1);
    }
    const bool isFile = lowered.find("filename=") != std::string::npos;
    if (isFile) return part;
    // This form field accompanies a file and must not be mistaken for it when no part has a file
    // name. The name is compared in lower case because the headers were lowered.
    const bool isCacheControl = lowered.find("name=\"cachecontrol\"") != std::string::npos;
    if (!first && !isCacheControl) first = std::move(part);
    // Steps over the line break only, so the position is on the delimiter again, as the top of the
    // loop expects.
    position = next + 2;
  }
  // Still empty if there were no parts or just cache control fields; upload() then reports a
  // malformed body.
  return first;
}

}  // namespace

// The status goes out twice, as the HTTP status and as text in the body: 404 becomes "404" there.
// The ordered JSON type keeps the fields in the order they are set.
HttpResponse storageError(int status, std::string_view error, std::string_view message) {
  OrderedJson body;
  body["statusCode"] = std::to_string(status);
  body["error"] = error;
  body["message"] = message;
  return HttpResponse::json(status, body);
}

StorageService::StorageService(Database& db, const tk::Clock& clock, StorageSettings settings)
    : _db(db), _clock(clock), _settings(std::move(settings)) {}

// Can run at every start, since both steps leave existing things alone. The UNIQUE constraint is
// what lets find() take the first row as the only one.
void StorageService::migrate() {
  std::filesystem::create_directories(_settings.root);
  _db.exec(
      "CREATE TABLE IF NOT EXISTS storage_objects (id TEXT PRIMARY KEY, bucket TEXT NOT NULL, name TEXT NOT NULL, "
      "owner TEXT, size INTEGER NOT NULL, mime TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
      "UNIQUE (bucket, name))");
}

// Accepts 1 to 1024 bytes of slash-separated segments. Control characters, backslashes, a slash at
// either end, and empty, "." or ".." segments are refused.
bool StorageService::validObjectPath(std::string_view path) {
  if (path.empty() || path.size() > 1024 || path.front() == '/' || path.back() == '/') return false;
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  }
  std::size_t start = 0;
  // For "a/../b" the first round checks "a" and moves start to 2, the second finds ".." and
  // refuses the path. "a//b" fails in the same round on an empty segment.
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

bool StorageService::knownBucket(std::string_view bucket) const {
  return std::find(_settings.buckets.begin(), _settings.buckets.end(), bucket) != _settings.buckets.end();
}

// Derives a separate key for links from the configured secret, so a token signed with the secret
// itself does not pass as a download link. Signing and checking must both use this method.
std::string StorageService::signingKey() const { return Jwt::hmacSha256(_settings.signingSecret, "storage-signed-url"); }

// Matches the exact name, with no check of who is asking; callers do that themselves.
std::optional<StorageService::ObjectRow> StorageService::find(const std::string& bucket, const std::string& name) {
  const auto rows = _db.query(
      "SELECT id, bucket, name, owner, size, mime, created_at, updated_at FROM storage_objects WHERE bucket = ? AND name = ?",
      {SqlValue{bucket}, SqlValue{name}});
  if (rows.empty()) return std::nullopt;
  const auto& row = rows.front();
  return ObjectRow{*textAt(row, 0), *textAt(row, 1), *textAt(row, 2), textAt(row, 3), std::get<std::int64_t>(row[4]),
                   *textAt(row, 5), *textAt(row, 6), *textAt(row, 7)};
}

// Sheet audio lives under "sheets/<id>/": it belongs to whoever owns that sheet.
static std::optional<std::int64_t> sheetOfAudioPath(const std::string& bucket, const std::string& name) {
  // For "sheets/42/a.mp3" the id starts at 7, behind "sheets/", the next slash is at 9, and the
  // two characters between give 42. Without that second slash the path names no sheet.
  if (bucket != "sheet-podcasts" || !name.starts_with("sheets/")) return std::nullopt;
  const auto end = name.find('/', 7);
  if (end == std::string::npos) return std::nullopt;
  // stoll throws on an empty or overflowing number, which counts as no sheet. It also stops
  // quietly at the first odd character: "4x" uses one of two characters, so the length check
  // refuses it.
  try {
    std::size_t used = 0;
    const auto id = std::stoll(name.substr(7, end - 7), &used);
    if (used != end - 7) return std::nullopt;
    return id;
  } catch (...) {
    return std::nullopt;
  }
}

// Ownership of the object is enough; otherwise sheet audio is open to the user who created the
// sheet, whoever uploaded it. An object without an owner can pass only by the second way. upload()
// asks the same question before it overwrites.
bool StorageService::mayRead(const AuthContext& auth, const std::string& bucket, const std::string& name,
                             const std::optional<std::string>& owner) {
  if (!auth.isUser()) return false;
  if (owner && *owner == auth.userId) return true;
  if (auto sheet = sheetOfAudioPath(bucket, name)) {
    return !_db.query("SELECT 1 FROM review_sheets WHERE id = ? AND created_by = ?", {SqlValue{*sheet}, SqlValue{auth.userId}})
                .empty();
  }
  return false;
}

// Changes the owner column alone. Files need no move because they are named by object id, and the
// objects keep their names, including any that begin with the former owner's id.
void StorageService::transferObjects(std::string_view from, std::string_view to) {
  _db.run("UPDATE storage_objects SET owner = ? WHERE owner = ?", {SqlValue{std::string{to}}, SqlValue{std::string{from}}});
}

// There is no row yet, so no owner is passed to mayRead() and the sheet alone decides. Other names
// in "sheet-podcasts" must begin with the user's id and a slash; the remaining buckets take a name
// as it comes.
bool StorageService::mayCreate(const AuthContext& auth, const std::string& bucket, const std::string& name) {
  if (!auth.isUser()) return false;
  if (auto sheet = sheetOfAudioPath(bucket, name)) return mayRead(auth, bucket, name, std::nullopt);
  return bucket != "sheet-podcasts" || name.starts_with(auth.userId + "/");
}

OrderedJson StorageService::objectJson(const ObjectRow& row) const {
  OrderedJson json;
  json["name"] = row.name;
  json["bucket_id"] = row.bucket;
  json["owner"] = row.owner ? OrderedJson(*row.owner) : OrderedJson();
  json["id"] = row.id;
  json["updated_at"] = row.updatedAt;
  json["created_at"] = row.createdAt;
  // No access time is recorded, so the time of the last update stands in for it.
  json["last_accessed_at"] = row.updatedAt;
  json["metadata"] = OrderedJson{{"size", row.size}, {"mimetype", row.mime}};
  return json;
}

// The same route serves two purposes: POST asks for a link and goes through handle(), while GET
// redeems one and belongs to signedDownload().
bool StorageService::isSignedDownload(const HttpRequest& request, std::string_view subpath) const {
  return request.method == "GET" && subpath.starts_with("object/sign/");
}

// The order of the checks decides which error a client sees: an unknown bucket gives 404 even
// without a user, and a missing user gives 403 before the key is looked at. Database and file
// system exceptions end here as a plain 500, with the detail kept to the log.
HttpResponse StorageService::handle(const HttpRequest& request, const AuthContext& auth, std::string_view subpath) {
  try {
    if (!subpath.starts_with("object/")) return storageError(404, "not_found", "Route not found");
    std::string_view rest = subpath.substr(7);
    enum class Kind { plain, sign, authenticated, list, publicObject } kind = Kind::plain;
    // "object/sign/docs/a/b.txt" loses "object/", matches "sign/" and leaves "docs/a/b.txt", which
    // splits into bucket "docs" and name "a/b.txt". A route without one of these words stays
    // plain, so a bucket named like one of them could not be reached that way.
    for (auto [prefix, value] : {std::pair{"sign/", Kind::sign}, std::pair{"authenticated/", Kind::authenticated},
                                 std::pair{"list/", Kind::list}, std::pair{"public/", Kind::publicObject}}) {
      if (rest.starts_with(prefix)) {
        kind = value;
        rest.remove_prefix(std::string_view{prefix}.size());
        break;
      }
    }
    const auto slash = rest.find('/');
    // Without a slash the whole rest is the bucket and the name stays empty.
    const std::string bucket{rest.substr(0, slash)};
    const std::string name = slash == std::string_view::npos ? std::string{} : std::string{rest.substr(slash + 1)};
    if (!knownBucket(bucket)) return storageError(404, "Bucket not found", "Bucket not found");
    if (!auth.isUser()) return storageError(403, "Unauthorized", "new row violates row-level security policy");
    if (kind == Kind::publicObject) return storageError(400, "InvalidRequest", "The bucket is not public");
    if (kind == Kind::list) {
      if (request.method != "POST") return storageError(405, "MethodNotAllowed", "Method not allowed");
      return list(request, auth, bucket);
    }
    // A route that ends at the bucket addresses several objects, whose names come in the body.
    // This has to come before the path check, which refuses an empty name.
    if (name.empty()) {
      if (kind == Kind::sign && request.method == "POST") return signMany(request, auth, bucket);
      if (kind == Kind::plain && request.method == "DELETE") return removeMany(request, auth, bucket);
      return storageError(400, "InvalidKey", "Invalid key");
    }
    if (!validObjectPath(name)) return storageError(400, "InvalidKey", fmt::format("Invalid key: {}", name.substr(0, 200)));
    if (kind == Kind::sign) {
      if (request.method != "POST") return storageError(405, "MethodNotAllowed", "Method not allowed");
      return sign(request, auth, bucket, name);
    }
    // Plain and authenticated routes read alike; the check below then keeps the authenticated one
    // read-only.
    if (request.method == "GET" || request.method == "HEAD") return download(auth, bucket, name);
    if (kind == Kind::authenticated) return storageError(405, "MethodNotAllowed", "Method not allowed");
    if (request.method == "POST" || request.method == "PUT") {
      const auto upsert = request.header("x-upsert");
      // PUT may always replace an existing object, POST only with x-upsert set to exactly "true".
      return upload(request, auth, bucket, name, request.method == "PUT" || (upsert && *upsert == "true"));
    }
    if (request.method == "DELETE") {
      // Wraps the one name as a list of one, so both forms of deletion share their rules. A name
      // that is absent or someone else's therefore answers 200 with an empty list, not 404.
      HttpRequest single = request;
      single.body = nlohmann::json{{"prefixes", {name}}}.dump();
      return removeMany(single, auth, bucket);
    }
    return storageError(405, "MethodNotAllowed", "Method not allowed");
  } catch (const DatabaseError& error) {
    tk::Log::console("[storage] database error: {}", error.what());
    return storageError(500, "InternalError", "Internal error");
  } catch (const std::filesystem::filesystem_error& error) {
    tk::Log::console("[storage] file error: {}", error.what());
    return storageError(500, "InternalError", "Internal error");
  }
}

// Writes the bytes to disk first and the row last, so a new row appears only once its file is in
// place. The permission checks come before either, and a refused upload leaves nothing behind.
HttpResponse StorageService::upload(const HttpRequest& request, const AuthContext& auth, const std::string& bucket,
                                    const std::string& name, bool upsert) {
  Upload file{request.body, std::string{request.header("content-type").value_or("application/octet-stream")}};
  if (file.mime.starts_with("multipart/form-data")) {
    auto part = multipartFile(request.body, file.mime);
    if (!part) return storageError(400, "InvalidRequest", "Malformed multipart body");
    file = std::move(*part);
  }
  // Checked after the multipart body is unpacked, so only the file's own bytes count towards the
  // limit, not the form around it.
  if (file.bytes.size() > _settings.maxObjectBytes) {
    return storageError(413, "Payload too large", "The object exceeded the maximum allowed size");
  }
  auto existing = find(bucket, name);
  if (existing) {
    if (!upsert) return storageError(409, "Duplicate", "The resource already exists");
    // Being allowed to read is what permits replacing, so the creator of a sheet can overwrite its
    // audio. The update further down leaves owner and created_at as they were.
    if (!mayRead(auth, bucket, name, existing->owner)) {
      return storageError(403, "Unauthorized", "new row violates row-level security policy");
    }
  } else if (!mayCreate(auth, bucket, name)) {
    return storageError(403, "Unauthorized", "new row violates row-level security policy");
  }
  // An overwrite keeps the id, so the rename below puts the new bytes where the old ones were.
  const std::string id = existing ? existing->id : tk::uuidV4();
  const auto target = _settings.root / id;
  // The random suffix gives each upload a temporary file of its own, even when two write the same
  // object.
  const auto temporary = _settings.root / (id + ".part-" + tk::uuidV4());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    if (!out.flush()) {
      std::filesystem::remove(temporary);
      return storageError(500, "InternalError", "Could not store the object");
    }
  }
  // Both names are in the same directory, so the new content takes the old one's place in one
  // step, and a failed write above leaves the old object untouched.
  std::filesystem::rename(temporary, target);
  const std::string now = ValueCodec::formatTimestamp(_clock.now());
  if (existing) {
    _db.run("UPDATE storage_objects SET size = ?, mime = ?, updated_at = ? WHERE id = ?",
            {SqlValue{static_cast<std::int64_t>(file.bytes.size())}, SqlValue{file.mime}, SqlValue{now}, SqlValue{id}});
  } else {
    _db.run("INSERT INTO storage_objects (id, bucket, name, owner, size, mime, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {SqlValue{id}, SqlValue{bucket}, SqlValue{name}, SqlValue{auth.userId},
             SqlValue{static_cast<std::int64_t>(file.bytes.size())}, SqlValue{file.mime}, SqlValue{now}, SqlValue{now}});
  }
  return HttpResponse::json(200, OrderedJson{{"Key", bucket + "/" + name}, {"Id", id}});
}

// Reads the whole file into memory. A row whose file cannot be opened answers like an object that
// does not exist. Access is not checked here; download() and signedDownload() do that before
// calling.
HttpResponse StorageService::fileResponse(const ObjectRow& row) {
  std::ifstream in(_settings.root / row.id, std::ios::binary);
  if (!in) return storageError(404, "not_found", "Object not found");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  HttpResponse response;
  response.status = 200;
  response.body = bytes.str();
  response.withHeader("Content-Type", row.mime);
  response.withHeader("Cache-Control", "no-cache");
  return response;
}

HttpResponse StorageService::download(const AuthContext& auth, const std::string& bucket, const std::string& name) {
  auto row = find(bucket, name);
  // An object one may not read looks the same as one that does not exist.
  if (!row || !mayRead(auth, bucket, name, row->owner)) return storageError(404, "not_found", "Object not found");
  return fileResponse(*row);
}

// Despite the field's name, each prefix must be the full name of one object; nothing beneath it is
// matched. Entries that cannot be removed are passed over, and the answer lists just those that
// were. A name given twice is removed once, as the second lookup finds no row.
HttpResponse StorageService::removeMany(const HttpRequest& request, const AuthContext& auth, const std::string& bucket) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array()) {
    return storageError(400, "InvalidRequest", "body must have a list of prefixes");
  }
  OrderedJson removed = OrderedJson::array();
  for (const auto& prefix : body["prefixes"]) {
    if (!prefix.is_string() || !validObjectPath(prefix.get<std::string>())) continue;
    auto row = find(bucket, prefix.get<std::string>());
    // Only one's own objects go; others are skipped as if absent.
    if (!row || !row->owner || *row->owner != auth.userId) continue;
    // Without its row the object can no longer be found, so a file that fails to go away does not
    // turn the request into an error.
    _db.run("DELETE FROM storage_objects WHERE id = ?", {SqlValue{row->id}});
    std::error_code ignored;
    std::filesystem::remove(_settings.root / row->id, ignored);
    removed.push_back(objectJson(*row));
  }
  return HttpResponse::json(200, removed);
}

// The token carries the raw path and the URL the encoded one, so signedDownload() has to be given
// the decoded path to find them equal. A link signed at second 1000 for 60 seconds has exp 1060:
// it works at 1059 and is refused at 1060. Access must be checked before calling.
std::optional<std::string> StorageService::signedUrl(const std::string& bucket, const std::string& name,
                                                     std::int64_t expiresIn) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  const nlohmann::json claims{{"url", bucket + "/" + name}, {"iat", now}, {"exp", now + expiresIn}};
  return "/object/sign/" + encodePath(bucket + "/" + name) + "?token=" + Jwt::sign(claims, signingKey());
}

HttpResponse StorageService::sign(const HttpRequest& request, const AuthContext& auth, const std::string& bucket,
                                  const std::string& name) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("expiresIn") || !body["expiresIn"].is_number()) {
    return storageError(400, "InvalidRequest", "expiresIn is required");
  }
  // A fraction is cut to whole seconds, so 0.5 becomes 0 and is refused by the next check.
  const auto expiresIn = body["expiresIn"].get<std::int64_t>();
  if (expiresIn <= 0) return storageError(400, "InvalidRequest", "expiresIn must be positive");
  auto row = find(bucket, name);
  if (!row || !mayRead(auth, bucket, name, row->owner)) return storageError(404, "not_found", "Object not found");
  return HttpResponse::json(200, OrderedJson{{"signedURL", *signedUrl(bucket, name, expiresIn)}});
}

// Answers each path on its own, in the order of the request, so one bad name does not spoil the
// others. Unlike sign(), an expiresIn of zero or less is reported on each entry instead of failing
// the request.
HttpResponse StorageService::signMany(const HttpRequest& request, const AuthContext& auth, const std::string& bucket) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("paths") || !body["paths"].is_array() ||
      !body.contains("expiresIn") || !body["expiresIn"].is_number()) {
    return storageError(400, "InvalidRequest", "paths and expiresIn are required");
  }
  const auto expiresIn = body["expiresIn"].get<std::int64_t>();
  OrderedJson answers = OrderedJson::array();
  for (const auto& path : body["paths"]) {
    OrderedJson answer;
    // An entry that is not text becomes an empty name, which validObjectPath() refuses, so it ends
    // in the error branch without a lookup.
    const std::string name = path.is_string() ? path.get<std::string>() : std::string{};
    answer["path"] = name;
    std::optional<ObjectRow> row;
    if (validObjectPath(name)) row = find(bucket, name);
    if (expiresIn > 0 && row && mayRead(auth, bucket, name, row->owner)) {
      answer["signedURL"] = *signedUrl(bucket, name, expiresIn);
      answer["error"] = nullptr;
    } else {
      answer["signedURL"] = nullptr;
      answer["error"] = "Either the object does not exist or you do not have access to it";
    }
    answers.push_back(std::move(answer));
  }
  return HttpResponse::json(200, answers);
}

// Lists only objects the caller owns; sheet audio readable through mayRead() but uploaded by
// someone else does not appear.
HttpResponse StorageService::list(const HttpRequest& request, const AuthContext& auth, const std::string& bucket) {
  // An empty body counts as an empty object, so all the defaults apply.
  const auto body = nlohmann::json::parse(request.body.empty() ? std::string{"{}"} : request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return storageError(400, "InvalidRequest", "Invalid body");
  const auto number = [&](const char* key, std::int64_t fallback) {
    return body.contains(key) && body[key].is_number_integer() ? body[key].get<std::int64_t>() : fallback;
  };
  std::string prefix = body.contains("prefix") && body["prefix"].is_string() ? body["prefix"].get<std::string>() : "";
  // The added slash keeps the match to whole segments: "notes" becomes "notes/" and no longer
  // matches "notes2/a.txt".
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  // A limit of 0 becomes 1 and 5000 becomes 1000, while a missing or non-integer one becomes 100.
  // A negative offset starts from the beginning.
  const std::int64_t limit = std::clamp<std::int64_t>(number("limit", 100), 1, 1000);
  const std::int64_t offset = std::max<std::int64_t>(number("offset", 0), 0);
  OrderedJson answers = OrderedJson::array();
  // Comparing the start of the name with substr, not LIKE, keeps "%" and "_" in a prefix literal,
  // and an empty prefix matches every name. The order by name keeps successive pages consistent
  // with each other.
  const auto rows = _db.query(
      "SELECT id, bucket, name, owner, size, mime, created_at, updated_at FROM storage_objects WHERE bucket = ? AND "
      "owner = ? AND substr(name, 1, length(?)) = ? ORDER BY name LIMIT ? OFFSET ?",
      {SqlValue{bucket}, SqlValue{auth.userId}, SqlValue{prefix}, SqlValue{prefix}, SqlValue{limit}, SqlValue{offset}});
  for (const auto& row : rows) {
    ObjectRow object{*textAt(row, 0), *textAt(row, 1), *textAt(row, 2), textAt(row, 3), std::get<std::int64_t>(row[4]),
                     *textAt(row, 5), *textAt(row, 6), *textAt(row, 7)};
    auto json = objectJson(object);
    // Names are given relative to the prefix: "notes/2024/a.txt" listed under "notes/" becomes
    // "2024/a.txt". Deeper levels are not folded into folders.
    json["name"] = object.name.substr(prefix.size());
    answers.push_back(std::move(json));
  }
  return HttpResponse::json(200, answers);
}

// Takes no user, as access was checked when the link was signed and is not checked again. The
// object itself is looked up afresh, so a link to a replaced object serves the new bytes and one
// to a deleted object gives 404.
HttpResponse StorageService::signedDownload(const HttpRequest& request, std::string_view bucketAndPath) {
  const auto token = request.queryValue("token");
  if (!token) return storageError(400, "InvalidJWT", "Missing token");
  auto claims = Jwt::verify(*token, signingKey());
  if (!claims) return storageError(400, "InvalidSignature", "The signature is invalid");
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  if (!claims->contains("exp") || !(*claims)["exp"].is_number() || (*claims)["exp"].get<std::int64_t>() <= now) {
    return storageError(400, "InvalidJWT", "\"exp\" claim timestamp check failed");
  }
  // Ties the token to the one object it was issued for; without this, any unexpired link could be
  // reused for another path.
  if (claims->value("url", "") != bucketAndPath) return storageError(400, "InvalidSignature", "The signature is invalid");
  const auto slash = bucketAndPath.find('/');
  if (slash == std::string_view::npos) return storageError(400, "InvalidKey", "Invalid key");
  auto row = find(std::string{bucketAndPath.substr(0, slash)}, std::string{bucketAndPath.substr(slash + 1)});
  if (!row) return storageError(404, "not_found", "Object not found");
  return fileResponse(*row);
}

}  // namespace devbackend
