#pragma once

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"

namespace tk {
class BuildContext;
}  // namespace tk

namespace quorvel {

// The read view's text styles, in the current theme.
struct SheetContentReadMarkdownStyleSheet {
  tk::TextStyle paragraph;  // also lists and the `u` fallback
  tk::TextStyle strong;
  tk::TextStyle h2;  // chapter titles drawn from `h2`
  tk::TextStyle h3;  // section titles
  tk::TextStyle h4;
  tk::TextStyle otherHeading;  // h1, h5, h6
  tk::TextStyle blockquote;
  tk::TextStyle code;
  tk::Color strongHighlight;  // behind strong text (the strong style's background)
  tk::Color underline;
  tk::Color ruleColor;
};

class SheetContentReadMarkdownStyles {
 public:
  SheetContentReadMarkdownStyles() = delete;

  static tk::TextStyle paragraphTextStyle(tk::BuildContext& context);
  // Revision-note h2 size in the folder's section colour.
  static tk::TextStyle h2TextStyle(tk::BuildContext& context, std::optional<FolderColor> folderColor);
  static tk::TextStyle h3TextStyle(tk::BuildContext& context);
  static tk::TextStyle codeBlockTextStyle(tk::BuildContext& context);
  static SheetContentReadMarkdownStyleSheet styleSheet(tk::BuildContext& context, std::optional<FolderColor> folderColor);
  // The `h3` colour of each folder colour.
  static tk::Color sectionColor(FolderColor folderColor);
};

}  // namespace quorvel
