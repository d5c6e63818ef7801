/*
 * Checks how query strings are parsed and turned into SQL, without starting a server.
 * RestQuery::parse turns key/value pairs into filters, select items, order and paging, and
 * FilterCompiler turns those filters into SQL text plus a list of bound parameters. Syntax faults
 * surface in the parse, while column names and value types are judged only when the filters are
 * compiled against a table definition. Results are tested for success before they are
 * dereferenced, because a failed one holds an error with a code instead of a value.
 */
#include <gtest/gtest.h>

#include "devbackend/filter_compiler.hpp"
#include "devbackend/rest_query.hpp"

namespace devbackend {
namespace {

TEST(RestQuery, ParsesListsWithQuotedCommasQuotesAndParentheses) {
  auto query = RestQuery::parse({{"name", R"(in.("a,b","say \"hi\"",plain,"x)y"))"}});
  ASSERT_TRUE(query) << query.error().message;
  const auto& condition = query->filters.at(0).condition;
  EXPECT_EQ(condition.op, "in");
  EXPECT_EQ(condition.values, (std::vector<std::string>{"a,b", "say \"hi\"", "plain", "x)y"}));
}

TEST(RestQuery, ListElementsAsTheRestLayerReadsThem) {
  struct Case {
    const char* list;
    std::vector<std::string> values;
  };
  // Quotes count only when they enclose a whole element: "a"b keeps its quotes because text
  // follows the closing one, and a"b,c" splits at the comma as plain text. Inside quotes a
  // backslash yields the character after it, so \q becomes q. Spaces outside quotes are kept, and
  // () gives no elements rather than one empty string.
  const std::vector<Case> cases{
      {R"(("a,b","c\"d"))", {"a,b", "c\"d"}},
      {R"((O'Brien,x))", {"O'Brien", "x"}},
      {R"((a"b,c"))", {"a\"b", "c\""}},
      {R"(("",x,""))", {"", "x", ""}},
      {R"(("  two  spaces ",  raw  ))", {"  two  spaces ", "  raw  "}},
      {R"(("back\\slash","\q"))", {"back\\slash", "q"}},
      {R"(("a"b,c))", {"\"a\"b", "c"}},
      {R"((a,,b))", {"a", "", "b"}},
      {"()", {}},
  };
  for (const auto& [list, values] : cases) {
    auto query = RestQuery::parse({{"name", std::string{"in."} + list}});
    ASSERT_TRUE(query) << list << ": " << query.error().message;
    EXPECT_EQ(query->filters.at(0).condition.values, values) << list;
  }
  // In the second case the backslash escapes the closing quote, so the element never ends; the
  // last two lack one of the parentheses.
  for (const char* refused : {R"(("abc))", R"(("a\"))", R"((a,"b)", "(a,b", "a,b)"}) {
    auto query = RestQuery::parse({{"name", std::string{"in."} + refused}});
    ASSERT_FALSE(query) << refused;
    EXPECT_EQ(query.error().status, 400);
    EXPECT_EQ(query.error().code, "PGRST100") << refused;
  }
}

// Array literals follow other rules than in lists: unquoted elements are trimmed, an empty one as
// in {a,,b} is refused, and quoting decides the JSON type, so 1 stays a number while "2" stays a
// string.
TEST(FilterCompiler, ArrayLiteralsQuotedEscapedAndTrimmed) {
  const std::vector<std::pair<std::string, std::string>> accepted{
      {R"({"a,b","c\"d"})", R"(["a,b","c\"d"])"},
      {R"({O'Brien, x })", R"(["O'Brien","x"])"},
      {R"({"", " kept "})", R"([""," kept "])"},
      {R"({1,"2"})", R"([1,"2"])"},
      {"{ }", "[]"},
  };
  for (const auto& [literal, json] : accepted) {
    auto array = FilterCompiler::arrayLiteral(literal);
    ASSERT_TRUE(array) << literal << ": " << array.error().message;
    EXPECT_EQ(*array, json) << literal;
  }
  for (const char* refused : {R"({"open})", R"({a,,b})", R"({"a\})", "{a", "a}"}) {
    auto array = FilterCompiler::arrayLiteral(refused);
    ASSERT_FALSE(array) << refused;
    EXPECT_EQ(array.error().code, "22P02") << refused;
  }
}

TEST(RestQuery, ParsesNestedLogicTreesAndNegation) {
  auto query = RestQuery::parse({{"or", R"((id.eq.1,and(name.eq."a,b",color.not.in.(x,y)),not.and(id.gt.3,id.lt.5)))"}});
  ASSERT_TRUE(query) << query.error().message;
  const auto& root = query->filters.at(0);
  ASSERT_EQ(root.kind, FilterNode::Kind::any);
  ASSERT_EQ(root.children.size(), 3u);
  // Commas inside nested parentheses or quotes do not split the root, which is why it has three
  // children and not more.
  EXPECT_EQ(root.children[1].children[0].condition.value, "a,b");
  EXPECT_TRUE(root.children[1].children[1].negated);
  EXPECT_TRUE(root.children[2].negated);
}

// A top-level value runs to the end of the parameter, so quotes have nothing to protect and stay
// in it; inside a logic tree they are stripped, as the test above shows for a,b.
TEST(RestQuery, TakesTopLevelValuesLiterally) {
  auto query = RestQuery::parse({{"name", R"(eq."quoted")"}});
  ASSERT_TRUE(query);
  EXPECT_EQ(query->filters.at(0).condition.value, R"("quoted")");
}

TEST(RestQuery, ParsesSelectOrderAndPaging) {
  auto query = RestQuery::parse({{"select", "*,creator:creator_profiles!creator_id(*),items:creator_pack_items(order_index,sheet:review_sheets(id,name))"},
                                 {"order", "recommendation_order.desc.nullslast,id"},
                                 {"limit", "10"},
                                 {"offset", "20"}});
  ASSERT_TRUE(query) << query.error().message;
  ASSERT_EQ(query->select.size(), 3u);
  EXPECT_EQ(query->select[1].alias, "creator");
  EXPECT_EQ(query->select[1].hint, "creator_id");
  // The alias wins over the table name review_sheets as the key in the output.
  EXPECT_EQ(query->select[2].children[1].outputName(), "sheet");
  EXPECT_TRUE(query->order[0].descending);
  EXPECT_EQ(query->order[0].nullsFirst, false);
  EXPECT_EQ(query->limit, 10);
  EXPECT_EQ(query->offset, 20);
}

TEST(RestQuery, RefusesMalformedInput) {
  // Each pair is parsed alone, so one refusal cannot hide that another input was accepted.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"id", "eq"},
           {"id", "between.1.2"},
           {"id", "in.(1,2"},
           {"or", "(id.eq.1"},
           {"or", "id.eq.1"},
           {"limit", "-1"},
           {"limit", "ten"},
           {"order", "name.sideways"},
           {"select", "id,(x)"},
           {"na me", "eq.1"},
           {"name", R"(in.("unterminated))"},
       }) {
    auto query = RestQuery::parse({{key, value}});
    ASSERT_FALSE(query) << key << "=" << value;
    EXPECT_EQ(query.error().status, 400);
  }
}

TEST(FilterCompiler, BindsEveryValueAndChecksItsType) {
  const TableDef& folders = *Schema::app().table("review_sheet_folders");
  std::vector<SqlValue> params;
  auto query = RestQuery::parse({{"name", "eq.x'); DROP TABLE review_sheets;--"}, {"id", "in.(1,2)"}});
  ASSERT_TRUE(query);
  auto sql = FilterCompiler::compileAll(folders, query->filters, params);
  ASSERT_TRUE(sql);
  EXPECT_EQ(sql->find("DROP"), std::string::npos);
  // One parameter for the name and one for each list element, 1 + 2, in filter order.
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(std::get<std::string>(params[0]), "x'); DROP TABLE review_sheets;--");

  params.clear();
  // This parses, since the parser sees only text after eq.; the column type of id refuses it at
  // compile time.
  auto badValue = RestQuery::parse({{"id", "eq.1 OR 1=1"}});
  ASSERT_TRUE(badValue);
  auto refused = FilterCompiler::compileAll(folders, badValue->filters, params);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "22P02");

  auto unknown = RestQuery::parse({{"password", "eq.1"}});
  ASSERT_TRUE(unknown);
  auto missing = FilterCompiler::compileAll(folders, unknown->filters, params);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "42703");
}

}  // namespace
}  // namespace devbackend
