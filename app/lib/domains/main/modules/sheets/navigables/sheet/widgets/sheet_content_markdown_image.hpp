#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

class SheetContentSheetImageUrlResolver;

// An image of the read view: sized from its reference's " =WxH" suffix (else
// the given size, else 280 wide at 4/3) within the content column less 40,
// aligned left with 8 below; a placeholder of that size while it resolves.
class SheetContentMarkdownImage final : public tk::StatelessWidget {
 public:
  static constexpr double kColumnMargins = 40;

  SheetContentMarkdownImage(std::shared_ptr<SheetContentSheetImageUrlResolver> resolver, std::string reference,
                            std::optional<double> width, std::optional<double> height)
      : _resolver(std::move(resolver)), _reference(std::move(reference)), _width(width), _height(height) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return _reference; }

 private:
  std::shared_ptr<SheetContentSheetImageUrlResolver> _resolver;
  std::string _reference;
  std::optional<double> _width;
  std::optional<double> _height;
};

}  // namespace quorvel
