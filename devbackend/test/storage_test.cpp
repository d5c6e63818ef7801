/*
 * Drives object storage over HTTP as two anonymous users and checks who may write, read, sign and
 * delete an object. Answers are compared by status, body and header. The test of signed addresses
 * moves the server's clock instead of waiting. Path rules are checked twice, by a direct call and
 * through HTTP.
 */
#include <gtest/gtest.h>

#include "devbackend/storage_service.hpp"
#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;

class StorageTest : public ::testing::Test {
 protected:
  // Must stay above the sessions: members are initialised in this order, and the sign-ups need a
  // running server.
  TestServer server;
  Session alice = server.signUpAnonymously();
  Session bob = server.signUpAnonymously();

  // Returns the raw reply so that a test can also expect a refusal. The explicit Content-Type
  // keeps request() from adding its JSON one.
  Reply upload(const Session& who, const std::string& path, const std::string& bytes, bool upsert = false) {
    std::vector<std::string> headers{"Content-Type: application/pdf"};
    if (upsert) headers.emplace_back("x-upsert: true");
    return server.request("POST", "/storage/v1/object/review-sheets/" + path, bytes, who.accessToken, headers);
  }
};

TEST_F(StorageTest, OwnersUploadDownloadAndRemoveTheirOwnObjectsOnly) {
  auto uploaded = upload(alice, "files/a-file.pdf", "%PDF-1 first");
  ASSERT_EQ(uploaded.status, 200) << uploaded.body;
  EXPECT_EQ(uploaded.json()["Key"], "review-sheets/files/a-file.pdf");
  EXPECT_EQ(upload(alice, "files/a-file.pdf", "again").status, 409);
  // The header lets the owner replace the object, where the plain duplicate got 409. It gives
  // another user no right to it, hence 403 for bob.
  EXPECT_EQ(upload(alice, "files/a-file.pdf", "%PDF-1 second", true).status, 200);
  EXPECT_EQ(upload(bob, "files/a-file.pdf", "overwrite", true).status, 403);

  auto own = server.request("GET", "/storage/v1/object/authenticated/review-sheets/files/a-file.pdf", "", alice.accessToken);
  EXPECT_EQ(own.body, "%PDF-1 second");
  EXPECT_EQ(own.headers["content-type"], "application/pdf");
  // Someone else's object answers like a missing one, with 404 and not 403.
  auto other = server.request("GET", "/storage/v1/object/authenticated/review-sheets/files/a-file.pdf", "", bob.accessToken);
  EXPECT_EQ(other.status, 404);
  EXPECT_EQ(other.json()["error"], "not_found");

  // Deleting another user's object is no error: the reply lists what was removed, here nothing,
  // and the next read shows that the object is still there.
  auto removedByBob = server.request("DELETE", "/storage/v1/object/review-sheets", R"({"prefixes":["files/a-file.pdf"]})",
                                     bob.accessToken);
  EXPECT_EQ(removedByBob.json(), Json::array());
  EXPECT_EQ(server.request("GET", "/storage/v1/object/review-sheets/files/a-file.pdf", "", alice.accessToken).status, 200);
  auto removed = server.request("DELETE", "/storage/v1/object/review-sheets", R"({"prefixes":["files/a-file.pdf"]})",
                                alice.accessToken);
  ASSERT_EQ(removed.json().size(), 1u);
  EXPECT_EQ(removed.json()[0]["name"], "files/a-file.pdf");
  EXPECT_EQ(server.request("GET", "/storage/v1/object/review-sheets/files/a-file.pdf", "", alice.accessToken).status, 404);
  EXPECT_EQ(server.request("POST", "/storage/v1/object/review-sheets/files/x.pdf", "x").status, 403);
  EXPECT_EQ(server.request("POST", "/storage/v1/object/unknown-bucket/x.pdf", "x", alice.accessToken).status, 404);
}

TEST_F(StorageTest, SignedAddressesExpire) {
  upload(alice, "img/page-img.jpeg", "jpeg bytes");
  EXPECT_EQ(server.request("POST", "/storage/v1/object/sign/review-sheets/img/page-img.jpeg", R"({"expiresIn":60})",
                           bob.accessToken)
                .status,
            404);
  auto signedReply = server.request("POST", "/storage/v1/object/sign/review-sheets/img/page-img.jpeg",
                                    R"({"expiresIn":60})", alice.accessToken);
  ASSERT_EQ(signedReply.status, 200) << signedReply.body;
  const std::string address = signedReply.json()["signedURL"];
  ASSERT_EQ(address.rfind("/object/sign/review-sheets/img/page-img.jpeg?token=", 0), 0u) << address;

  // The token in the query is enough. Because an apikey header is given, request() does not add
  // the anonymous key, and the empty token means no Authorization header.
  EXPECT_EQ(server.request("GET", "/storage/v1" + address, "", "", {"apikey: none"}).body, "jpeg bytes");
  std::string otherPath = address;
  // Both names have eight characters. The path changes while the token stays, so the token no
  // longer fits the path it was issued for.
  otherPath.replace(otherPath.find("page-img"), 8, "fake-img");
  EXPECT_EQ(server.request("GET", "/storage/v1" + otherPath).json()["error"], "InvalidSignature");
  // One second past the 60 that were asked for, so the unchanged address is now refused for its
  // age.
  server.clock().advance(std::chrono::seconds{61});
  auto expired = server.request("GET", "/storage/v1" + address);
  EXPECT_EQ(expired.status, 400);
  EXPECT_EQ(expired.json()["error"], "InvalidJWT");
}

TEST_F(StorageTest, MultipartUploadsAndSheetAudioPaths) {
  // An ordinary form field comes before the file part, and the file's bytes are not valid UTF-8.
  // The read below must return just those bytes, with the type of the file part and not that of
  // the whole form.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"scan.jpeg\"\r\nContent-Type: image/jpeg\r\n\r\n"
      "\xff\xd8 binary\r\n--XyZ--\r\n";
  auto uploaded = server.request("POST", "/storage/v1/object/coach-scans/img/u-img.jpeg", body, alice.accessToken,
                                 {"Content-Type: multipart/form-data; boundary=XyZ"});
  ASSERT_EQ(uploaded.status, 200) << uploaded.body;
  auto read = server.request("GET", "/storage/v1/object/coach-scans/img/u-img.jpeg", "", alice.accessToken);
  EXPECT_EQ(read.body, "\xff\xd8 binary");
  EXPECT_EQ(read.headers["content-type"], "image/jpeg");

  // Audio of a sheet can be written only by the sheet's owner.
  auto folder = server.rest("POST", "review_sheet_folders", {{"name", "F"}}, alice, {"Prefer: return=representation"}).json()[0];
  auto sheet = server.rest("POST", "review_sheets", {{"folder_id", folder["id"]}, {"name", "S"}}, alice,
                           {"Prefer: return=representation"}).json()[0];
  // The id is a JSON number, so dump() gives bare digits, as in sheets/12/audio.mp3.
  const std::string audio = "/storage/v1/object/sheet-podcasts/sheets/" + sheet["id"].dump() + "/audio.mp3";
  // Bob tries first, while no audio exists yet, so the refusal can't come from an object that
  // alice already owns.
  EXPECT_EQ(server.request("POST", audio, "mp3", bob.accessToken, {"Content-Type: audio/mpeg"}).status, 403);
  EXPECT_EQ(server.request("POST", audio, "mp3", alice.accessToken, {"Content-Type: audio/mpeg"}).status, 200);
}

TEST(StoragePaths, RefusesTraversalAbsoluteEmptyAndControlCharacters) {
  // The explicit length 5 keeps the NUL inside the string; without it the literal would end at
  // "nul", an ordinary name.
  for (const std::string& bad : std::vector<std::string>{"../etc/passwd", "files/../../x", "/abs/path", "a//b", "a/", "",
                                                      "a/./b", std::string("nul\0x", 5), "a\\b", std::string(1025, 'a')}) {
    EXPECT_FALSE(StorageService::validObjectPath(bad)) << bad;
  }
  for (const std::string good : {"files/0b1e-file.pdf", "img/x-img.jpeg", "sheets/12/audio.mp3", "été/ñ.pdf"}) {
    EXPECT_TRUE(StorageService::validObjectPath(good)) << good;
  }
}

TEST_F(StorageTest, RefusesBadPathsOverHttp) {
  // The encoded dots spell files/../../escape.pdf, and %00 in the next path is a NUL byte.
  EXPECT_EQ(upload(alice, "files/%2E%2E/%2E%2E/escape.pdf", "x").status, 400);
  EXPECT_EQ(upload(alice, "files/a%00b.pdf", "x").status, 400);
  EXPECT_FALSE(std::filesystem::exists(server.dataDir() / "escape.pdf"));
}

}  // namespace
}  // namespace devbackend::testing
