#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/element.hpp"

namespace tk::testing {

// A description of widgets to look for in the current tree (the tree of this
// thread's binding). Finders are lazy: they search when evaluated, in tree
// order, and by default skip what is offstage (hidden pages of an indexed
// stack, offstage subtrees).
class Finder {
 public:
  using Search = std::function<std::vector<Element*>(bool skipOffstage)>;

  Finder(std::string description, Search search, bool skipOffstage = true)
      : _description(std::move(description)), _search(std::move(search)), _skipOffstage(skipOffstage) {}

  std::vector<Element*> evaluate() const { return _search(_skipOffstage); }
  const std::string& description() const noexcept { return _description; }
  bool skipOffstage() const noexcept { return _skipOffstage; }

  Finder first() const;
  Finder last() const;
  Finder at(std::size_t index) const;
  // The same search, including offstage widgets.
  Finder includingOffstage() const { return Finder(_description, _search, false); }

 private:
  std::string _description;
  Search _search;
  bool _skipOffstage;
};

// All elements under `root` in tree order, minus offstage subtrees when asked.
std::vector<Element*> collectElements(Element* root, bool skipOffstage);
// The root of the current tree, or null.
Element* currentRootElement();

}  // namespace tk::testing
