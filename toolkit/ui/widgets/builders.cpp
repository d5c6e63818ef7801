/*
 * Keeps one listener registered on a listenable while the builder's state lives, and when notified
 * rebuilds through the current widget's builder.
 */
#include "toolkit/ui/widgets/builders.hpp"

namespace tk {

namespace {
class ListenableBuilderState final : public State<ListenableBuilder> {
 protected:
  void initState() override { listen(); }
  void didUpdateWidget(const ListenableBuilder& old) override {
    if (!(old.listenable() == widget().listenable())) {
      // The old id must be used first, since listen() overwrites _id with the new registration's.
      old.listenable().removeListener(_id);
      listen();
    }
  }
  void dispose() override { widget().listenable().removeListener(_id); }
  WidgetPtr build(BuildContext& context) override { return widget().callBuilder(context); }

 private:
  void listen() {
    _id = widget().listenable().addListener([this] {
      if (mounted()) setState();
    });
  }
  std::uint64_t _id = 0;
};
}  // namespace

std::shared_ptr<StateBase> ListenableBuilder::createState() const {
  return std::make_shared<ListenableBuilderState>();
}

}  // namespace tk
