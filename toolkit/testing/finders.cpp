/*
 * Builds the finders that tests use to pick elements out of the live widget tree. A factory only
 * wraps a search in a Finder; the tree is walked when evaluate() runs, so evaluating again sees
 * the tree as it is by then. The text, key, icon and semantics finders go through
 * byWidgetPredicate and byElementPredicate to one walk from the current root, while first, last,
 * at, descendant and ancestor filter what other finders return. Results are raw pointers that keep
 * no element alive.
 */
#include "toolkit/testing/finders.hpp"

#include <algorithm>
#include <unordered_set>

#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/shown_children.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "toolkit/ui/widgets/semantics.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk::testing {

// Null without a binding; collectElements turns that into an empty list, so finders then find
// nothing.
Element* currentRootElement() {
  auto* binding = WidgetsBinding::instanceOrNull();
  return binding != nullptr ? binding->rootElement() : nullptr;
}

namespace {
// Parents go before their children, which gives the tree order finders promise. The starting
// element is added without asking whether it is itself offstage.
void collect(Element& e, bool skipOffstage, std::vector<Element*>& out) {
  out.push_back(&e);
  if (skipOffstage) {
    forEachShownChild(e, [&](Element& child) { collect(child, skipOffstage, out); });
    return;
  }
  e.forEachChild([&](Element& child) { collect(child, skipOffstage, out); });
}
}  // namespace

std::vector<Element*> collectElements(Element* root, bool skipOffstage) {
  std::vector<Element*> out;
  if (root != nullptr) collect(*root, skipOffstage, out);
  return out;
}

// The search is copied into the closure because the new Finder may outlive this one. The flag is
// handed down to it, so includingOffstage() works both before and after first().
Finder Finder::first() const {
  auto search = _search;
  return Finder("first of " + _description, [search](bool skip) {
    auto all = search(skip);
    if (all.size() > 1) all.resize(1);
    return all;
  }, _skipOffstage);
}

Finder Finder::last() const {
  auto search = _search;
  return Finder("last of " + _description, [search](bool skip) {
    auto all = search(skip);
    // The size test also keeps `end() - 1` away from an empty vector.
    if (all.size() > 1) all.erase(all.begin(), all.end() - 1);
    return all;
  }, _skipOffstage);
}

// Counts from zero. An index past the end finds nothing: at(2) of two matches is empty.
Finder Finder::at(std::size_t index) const {
  auto search = _search;
  return Finder("[" + std::to_string(index) + "] of " + _description, [search, index](bool skip) {
    auto all = search(skip);
    if (index >= all.size()) return std::vector<Element*>{};
    return std::vector<Element*>{all[index]};
  }, _skipOffstage);
}

}  // namespace tk::testing

namespace tk::find {

Finder byElementPredicate(std::function<bool(const Element&)> predicate, std::string description) {
  return Finder(std::move(description), [predicate = std::move(predicate)](bool skip) {
    std::vector<Element*> out;
    // The root is looked up on each evaluation, so a replaced tree is picked up.
    for (auto* e : testing::collectElements(testing::currentRootElement(), skip)) {
      if (predicate(*e)) out.push_back(e);
    }
    return out;
  });
}

Finder byWidgetPredicate(std::function<bool(const Widget&)> predicate, std::string description) {
  return byElementPredicate([predicate = std::move(predicate)](const Element& e) { return predicate(e.widget()); },
                            std::move(description));
}

namespace {
// The text a widget shows, if it is a text or a text field.
const std::string* textOf(const Widget& w, std::string& scratch) {
  // The result points into the caller's `scratch` and lives only as long. Null means the widget is
  // no text at all, which differs from a text that is empty.
  if (const auto* t = dynamic_cast<const Text*>(&w)) {
    scratch = t->plainText();
    return &scratch;
  }
  if (const auto* f = dynamic_cast<const EditableText*>(&w)) {
    scratch = f->text();
    return &scratch;
  }
  return nullptr;
}
}  // namespace

Finder byText(const std::string& text) {
  return byWidgetPredicate(
      [text](const Widget& w) {
        std::string scratch;
        const auto* shown = textOf(w, scratch);
        return shown != nullptr && *shown == text;
      },
      "text \"" + text + "\"");
}

Finder byTextContaining(const std::string& part) {
  return byWidgetPredicate(
      [part](const Widget& w) {
        std::string scratch;
        const auto* shown = textOf(w, scratch);
        return shown != nullptr && shown->find(part) != std::string::npos;
      },
      "text containing \"" + part + "\"");
}

Finder byKey(const Key& key) {
  return byWidgetPredicate([key](const Widget& w) { return w.key() == key; }, "key " + key.toString());
}

Finder byIcon(const std::string& nameOrAsset) {
  return byWidgetPredicate(
      [nameOrAsset](const Widget& w) {
        // Pictures are matched by asset and icons by name, so one string serves for both.
        if (const auto* s = dynamic_cast<const SvgPicture*>(&w)) return s->asset() == nameOrAsset;
        if (const auto* i = dynamic_cast<const Icon*>(&w)) return i->name() == nameOrAsset;
        return false;
      },
      "icon \"" + nameOrAsset + "\"");
}

Finder bySemanticsLabel(const std::string& label) {
  return byWidgetPredicate(
      [label](const Widget& w) {
        const auto* s = dynamic_cast<const Semantics*>(&w);
        return s != nullptr && s->options().label == label;
      },
      "semantics label \"" + label + "\"");
}

// Collects everything below the `of` matches in a set, then filters `matching` by it, so the
// result keeps the order of `matching`, and nested roots cause no duplicates. `skip` governs only
// the walk below the roots; `of` and `matching` follow their own flags, so finding offstage
// descendants takes includingOffstage() on `matching` too.
Finder descendant(const Finder& of, const Finder& matching, bool matchRoot) {
  return Finder("descendant of (" + of.description() + ") matching (" + matching.description() + ")",
                [of, matching, matchRoot](bool skip) {
                  std::unordered_set<Element*> under;
                  for (auto* root : of.evaluate()) {
                    for (auto* e : testing::collectElements(root, skip)) {
                      // A root is left out only of its own walk. If `of` finds A and B, with B
                      // inside A, B still counts as a descendant of A.
                      if (matchRoot || e != root) under.insert(e);
                    }
                  }
                  std::vector<Element*> out;
                  for (auto* e : matching.evaluate()) {
                    if (under.contains(e)) out.push_back(e);
                  }
                  return out;
                });
}

// Climbs parent links from each `of` match to the root, so the offstage flag has no use here. For
// a single start and a `matching` in tree order the outermost ancestor comes first, and last()
// gives the nearest.
Finder ancestor(const Finder& of, const Finder& matching, bool matchRoot) {
  return Finder("ancestor of (" + of.description() + ") matching (" + matching.description() + ")",
                [of, matching, matchRoot](bool) {
                  std::unordered_set<Element*> above;
                  for (auto* e : of.evaluate()) {
                    for (Element* p = matchRoot ? e : e->parent(); p != nullptr; p = p->parent()) above.insert(p);
                  }
                  std::vector<Element*> out;
                  for (auto* e : matching.evaluate()) {
                    if (above.contains(e)) out.push_back(e);
                  }
                  return out;
                });
}

}  // namespace tk::find
