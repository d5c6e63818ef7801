#pragma once

#include <tl/expected.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/access_policy.hpp"
#include "devbackend/api_error.hpp"
#include "devbackend/auth_context.hpp"
#include "devbackend/change_event.hpp"
#include "devbackend/http_message.hpp"
#include "devbackend/rest_query.hpp"
#include "devbackend/table_store.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

using ChangePublisher = std::function<void(std::vector<ChangeEvent>)>;

// /rest/v1/<table>: select, insert, upsert, update and delete with the REST
// layer's filters, ordering, paging, embedding and Prefer/Accept semantics,
// under the tables' row rules.
class RestService {
 public:
  // Moves the profile row `profileId`, owned by `owner`, to the caller with
  // everything `owner` holds, when the caller may take it; false when refused.
  using ProfileTakeOver =
      std::function<tl::expected<bool, ApiError>(const AuthContext&, std::int64_t profileId, const std::string& owner)>;

  RestService(TableStore& store, AccessPolicy& policy, ChangePublisher publish);

  HttpResponse handle(const HttpRequest& request, const AuthContext& auth, std::string_view tableName);
  void setProfileTakeOver(ProfileTakeOver takeOver) { _takeOver = std::move(takeOver); }

  // Rows of `table` shaped by a select list, for procedures that answer with rows.
  tl::expected<nlohmann::ordered_json, ApiError> shape(const TableDef& table, const nlohmann::ordered_json& row,
                                                       const std::vector<SelectItem>& select, const AuthContext& auth,
                                                       int depth = 0);

 private:
  struct Prefer {
    std::string returnMode = "minimal";
    std::string resolution;
    bool countExact = false;
  };
  struct Selected {
    std::vector<std::int64_t> rowids;
    std::vector<nlohmann::ordered_json> rows;
  };

  static Prefer parsePrefer(const HttpRequest& request);
  static bool wantsObject(const HttpRequest& request);

  HttpResponse select(const HttpRequest& request, const AuthContext& auth, const TableDef& table,
                      const RestQuery& query, bool headOnly);
  tl::expected<HttpResponse, ApiError> insert(const HttpRequest& request, const AuthContext& auth,
                                              const TableDef& table, const RestQuery& query);
  tl::expected<HttpResponse, ApiError> update(const HttpRequest& request, const AuthContext& auth,
                                              const TableDef& table, const RestQuery& query);
  tl::expected<HttpResponse, ApiError> remove(const HttpRequest& request, const AuthContext& auth,
                                              const TableDef& table, const RestQuery& query);

  tl::expected<Selected, ApiError> selectRows(const TableDef& table, const std::string& where,
                                              std::vector<SqlValue> params, const RestQuery* paging);
  tl::expected<ColumnValues, ApiError> checkedValues(const TableDef& table, const AuthContext& auth,
                                                     const nlohmann::json& object, const RestQuery& query,
                                                     bool inserting) const;
  // Answers written rows as the request's Prefer and Accept ask; 406 rolls back.
  tl::expected<HttpResponse, ApiError> writeAnswer(const HttpRequest& request, const AuthContext& auth,
                                                   const TableDef& table, const RestQuery& query,
                                                   const std::vector<std::int64_t>& rowids,
                                                   const std::vector<nlohmann::ordered_json>& deletedRows,
                                                   int createdStatus);
  tl::expected<std::vector<std::int64_t>, ApiError> relinkProfile(const AuthContext& auth, const TableDef& table,
                                                                  const RestQuery& query);

  TableStore& _store;
  AccessPolicy& _policy;
  ChangePublisher _publish;
  ProfileTakeOver _takeOver;
};

}  // namespace devbackend
