#pragma once

// The 10,000-node board the UI benchmarks share: 100 rows of 99 cells under a
// column, rebuilt from its values at every setState.
#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace bench {

constexpr int kRows = 100;
constexpr int kCells = 99;  // per row: 1 column + 100 rows + 9,900 cells = 10,001 nodes

inline tk::Color shade(int value) { return tk::Color(0xFF000000u | static_cast<std::uint32_t>(value & 0xFFFFFF)); }

// A cell built from a value, as a list tile is from its model.
class Cell final : public tk::StatelessWidget {
 public:
  explicit Cell(int value) : _value(value) {}
  tk::WidgetPtr build(tk::BuildContext&) const override {
    return tk::Box({.width = 10, .height = 10, .color = shade(_value), .borderRadius = tk::BorderRadius::circular(2)});
  }

 private:
  int _value;
};

class Board final : public tk::StatefulWidget {
 public:
  std::shared_ptr<tk::StateBase> createState() const override;
};

class BoardState final : public tk::State<Board> {
 public:
  std::vector<int> values = std::vector<int>(kRows * kCells, 0);
  void change(const std::vector<int>& cells, int delta = 1) {
    setState([&] {
      for (int c : cells) values[static_cast<std::size_t>(c)] += delta;
    });
  }

 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    tk::WidgetList rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
      tk::WidgetList cells;
      cells.reserve(kCells);
      for (int c = 0; c < kCells; ++c) cells.push_back(Cell(values[static_cast<std::size_t>(r * kCells + c)]));
      rows.push_back(tk::Row(std::move(cells)));
    }
    return tk::Column(std::move(rows));
  }
};

inline std::shared_ptr<tk::StateBase> Board::createState() const { return std::make_shared<BoardState>(); }

// The board's state below `root`.
inline BoardState& findBoard(tk::Element* e) {
  while (dynamic_cast<BoardState*>(e->stateOrNull()) == nullptr) {
    tk::Element* next = nullptr;
    e->forEachChild([&](tk::Element& c) { next = &c; });
    e = next;
  }
  return *static_cast<BoardState*>(e->stateOrNull());
}

}  // namespace bench
