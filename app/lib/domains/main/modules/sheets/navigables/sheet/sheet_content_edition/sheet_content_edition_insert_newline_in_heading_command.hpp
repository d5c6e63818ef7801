#pragma once

#include <string>

#include "toolkit/editor/edit_context.hpp"

namespace quorvel {

// Return in a heading: the text after the caret becomes a plain paragraph
// (the heading type stays with the text before it).
class SheetContentEditionInsertNewlineInHeadingCommand final : public tk::editor::EditCommand {
 public:
  explicit SheetContentEditionInsertNewlineInHeadingCommand(std::string newNodeId) : _newNodeId(std::move(newNodeId)) {}
  void execute(tk::editor::EditContext& context, tk::editor::Editor& editor) override;

 private:
  std::string _newNodeId;
};

}  // namespace quorvel
