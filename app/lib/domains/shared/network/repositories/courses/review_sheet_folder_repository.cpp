/*
 * Lists, creates, edits and deletes the signed-in user's folders. Each method copies the client
 * pointer into its coroutine frame, so the client outlives a suspension even if the repository is
 * destroyed meanwhile, and then looks up the user before any backend call. Rows pass through
 * fromWire into ReviewSheetFolder inside the try, so a decoding exception is handled like a
 * backend one.
 */
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_folder_repository.hpp"

#include <exception>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

tk::Future<std::optional<std::vector<ReviewSheetFolder>>> ReviewSheetFolderRepository::getUserFolders() const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  // Signed out gives an engaged but empty list, which callers can tell apart from the nullopt of a
  // failed read.
  if (!userId) co_return std::vector<ReviewSheetFolder>{};
  try {
    auto response = co_await client->from("review_sheet_folders")
                        .select()
                        .eq("created_by", *userId)
                        .isNull("deleted_at")
                        .execute();
    std::vector<ReviewSheetFolder> folders;
    // If fromJson throws on one row, the folders already decoded are dropped and the caller gets
    // nullopt.
    for (const auto& row : response.data) folders.push_back(ReviewSheetFolder::fromJson(fromWire(row)));
    co_return folders;
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFolderRepository->getUserFolders : {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<std::optional<ReviewSheetFolder>> ReviewSheetFolderRepository::createFolder(std::string color,
                                                                                      std::string iconName,
                                                                                      std::string name) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return std::nullopt;
  try {
    nlohmann::json row{{"name", name}, {"color", color}, {"icon_name", iconName}, {"created_by", *userId}};
    // Asking for the inserted row back lets the returned folder carry the values the database
    // filled in.
    auto response = co_await client->from("review_sheet_folders").insert(row).select().single().execute();
    co_return ReviewSheetFolder::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFolderRepository->createFolder : {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<std::optional<ReviewSheetFolder>> ReviewSheetFolderRepository::updateFolder(std::string color,
                                                                                      std::string iconName,
                                                                                      std::int64_t id,
                                                                                      std::string name) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return std::nullopt;
  try {
    // The whole set of columns is written on each call, so a caller changing only the color must
    // still pass the current name and icon.
    nlohmann::json row{{"name", name}, {"color", color}, {"icon_name", iconName}, {"created_by", *userId}};
    // With single(), an id that matches no row is an error, so it ends in the catch as nullopt.
    auto response =
        co_await client->from("review_sheet_folders").update(row).eq("id", id).select().single().execute();
    co_return ReviewSheetFolder::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFolderRepository->updateFolder : {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<bool> ReviewSheetFolderRepository::deleteFolder(std::int64_t id) const {
  auto client = _client;
  if (!currentAuthUserId(*client)) co_return false;
  try {
    co_await client->rpc("delete_folder", {{"p_folder_id", id}}).execute();
    // The procedure's answer is not read: true means only that the call did not throw.
    co_return true;
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFolderRepository->deleteFolder : {}", e.what());
    co_return false;
  }
}

}  // namespace quorvel
