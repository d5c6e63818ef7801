#pragma once

#include <memory>
#include <string>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source.hpp"
#include "platform/supabase/supabase_client.hpp"

namespace quorvel {

class ReviewSheetsDataSourceImpl final : public ReviewSheetsDataSource {
 public:
  explicit ReviewSheetsDataSourceImpl(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  tk::Future<ReviewSheet> updateReviewSheet(ReviewSheet sheet, std::vector<std::string> columns) override;
  // When the generation request fails after the row write, the new quiz is
  // written back as failed so it does not stay in progress, and the error is thrown.
  tk::Future<ReviewSheet> createQuiz(ReviewSheet sheet, std::int64_t itemsCount, ReviewSheetQuizType type) override;
  tk::Future<ReviewSheet> updateQuiz(ReviewSheet sheet, ReviewSheetQuiz quiz) override;
  tk::Future<ReviewSheet> deleteQuiz(ReviewSheet sheet, std::string quizId) override;
  tk::Future<ReviewSheet> createMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) override;
  // Throws for a group the sheet does not have.
  tk::Future<ReviewSheet> updateMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) override;
  tk::Future<ReviewSheet> deleteMemoCard(MemoCard card, ReviewSheet sheet) override;

  // Six base-36 characters.
  static std::string shortId();

 private:
  static tk::Future<ReviewSheet> write(std::shared_ptr<platform::supabase::SupabaseClient> client, ReviewSheet sheet,
                                       std::vector<std::string> columns);

  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
