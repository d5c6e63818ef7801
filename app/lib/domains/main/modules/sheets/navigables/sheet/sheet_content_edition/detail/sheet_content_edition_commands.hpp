#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "toolkit/editor/edit_context.hpp"

namespace quorvel::sheet_content_edition_commands {

// A command made of a function, for the editor's own small commands.
class FunctionCommand final : public tk::editor::EditCommand {
 public:
  explicit FunctionCommand(std::function<void(tk::editor::EditContext&, tk::editor::Editor&)> fn)
      : _fn(std::move(fn)) {}
  void execute(tk::editor::EditContext& context, tk::editor::Editor& editor) override { _fn(context, editor); }

 private:
  std::function<void(tk::editor::EditContext&, tk::editor::Editor&)> _fn;
};

inline tk::editor::EditCommandPtr command(std::function<void(tk::editor::EditContext&, tk::editor::Editor&)> fn) {
  return std::make_unique<FunctionCommand>(std::move(fn));
}

inline tk::editor::EditCommandPtr noOp() { return std::make_unique<tk::editor::NoOpCommand>(); }

// Return while a quote field has the keyboard: the caret goes below the quote.
tk::editor::EditCommandPtr exitQuote();

}  // namespace quorvel::sheet_content_edition_commands
