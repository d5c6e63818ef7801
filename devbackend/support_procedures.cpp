/*
 * Registers a remote procedure that adjusts a feature's vote count. The handler checks both
 * arguments, reads the feature and the caller's ballot, adds or removes that ballot, and then
 * writes the count if it differs from the stored one. Reads are plain SQL on the database, while
 * writes go through the table store, which also queues a change event for them.
 */
#include "devbackend/support_procedures.hpp"

#include <algorithm>

#include "devbackend/value_codec.hpp"

namespace devbackend {

namespace {

// A whole-number argument (a number or its text); null and anything else are
// refused.
tl::expected<std::int64_t, ApiError> wholeNumberArgument(const nlohmann::json& value, const char* type) {
  const Column column{"argument", ColumnType::integer, true, {}, false};
  auto converted = ValueCodec::fromJson(column, value);
  // A conversion may succeed and still not hold an integer, so the held type is tested too;
  // without that, std::get below would throw.
  if (!converted || !std::holds_alternative<std::int64_t>(*converted)) {
    return tl::unexpected(ApiError::invalidValue(type, value.dump()));
  }
  return std::get<std::int64_t>(*converted);
}

// One ballot per user and feature (`features_votes_voters`): a vote counts
// once however often it is sent, a withdrawal only undoes the caller's own
// vote, and the count never goes below 0. Answers the feature's count.
tl::expected<nlohmann::ordered_json, ApiError> adjustFeatureVotesCount(BackendContext& context,
                                                                       const nlohmann::json& args,
                                                                       const AuthContext& auth) {
  const auto featureId = wholeNumberArgument(args["p_feature_id"], "bigint");
  if (!featureId) return tl::unexpected(featureId.error());
  const auto requested = wholeNumberArgument(args["p_delta"], "integer");
  if (!requested) return tl::unexpected(requested.error());
  // Bigger steps shrink to a single vote: 5 becomes 1 and -3 becomes -1, while 0 touches no
  // ballot.
  const std::int64_t delta = std::clamp<std::int64_t>(*requested, -1, 1);

  auto& db = context.store.db();
  const TableDef& features = *context.store.schema().table("features_votes");
  const TableDef& voters = *context.store.schema().table("features_votes_voters");
  const auto feature =
      db.query("SELECT rowid, \"votes_count\" FROM \"features_votes\" WHERE \"id\" = ?", {SqlValue{*featureId}});
  if (feature.empty()) return tl::unexpected(ApiError{404, "P0002", "feature not found", std::nullopt, std::nullopt});
  // get_if gives a null pointer when the column holds no integer, and the count then starts from
  // 0, as it does for a negative value.
  const auto* stored = std::get_if<std::int64_t>(&feature.front()[1]);
  const std::int64_t count = stored != nullptr ? std::max<std::int64_t>(*stored, 0) : 0;
  const auto ballot = db.query(
      "SELECT rowid FROM \"features_votes_voters\" "
      "WHERE \"feature_id\" = ? AND \"user_id\" = ?",
      {SqlValue{*featureId}, SqlValue{auth.userId}});

  std::int64_t updated = count;
  // A repeated vote matches neither branch: with a count of 7 and a ballot present, a delta of 1
  // leaves 7.
  if (delta > 0 && ballot.empty()) {
    if (auto inserted = context.store.insert(voters, {{voters.column("feature_id"), SqlValue{*featureId}},
                                                      {voters.column("user_id"), SqlValue{auth.userId}}});
        !inserted) {
      return tl::unexpected(inserted.error());
    }
    updated = count + 1;
  } else if (delta < 0 && !ballot.empty()) {
    context.store.remove(voters, std::get<std::int64_t>(ballot.front()[0]));
    updated = std::max<std::int64_t>(count - 1, 0);
  }
  // This also repairs a bad stored count when no ballot changed: a stored -2 was read as 0, so 0
  // is written. An equal count skips the update and its event.
  if (stored == nullptr || updated != *stored) {
    if (auto ok = context.store.update(features, std::get<std::int64_t>(feature.front()[0]),
                                       {{features.column("votes_count"), SqlValue{updated}}});
        !ok) {
      return tl::unexpected(ok.error());
    }
  }
  return nlohmann::ordered_json(updated);
}

}  // namespace

void registerSupportProcedures(RpcRegistry& registry, BackendContext& context) {
  // The handler keeps a reference to the context, which must outlive every call made through the
  // registry.
  registry.add("adjust_feature_votes_count",
               {{"p_feature_id", "p_delta"}, {}, true, [&context](const nlohmann::json& args, const AuthContext& auth) {
                  return adjustFeatureVotesCount(context, args, auth);
                }});
}

}  // namespace devbackend
