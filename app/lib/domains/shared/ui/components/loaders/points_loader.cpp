/*
 * A periodic timer moves an index round three positions, and the row is rebuilt with the dot at
 * that index active. The state owns both: initState starts the timer, dispose cancels it, and a
 * new state begins at index 0.
 */
#include "app/lib/domains/shared/ui/components/loaders/points_loader.hpp"

#include "app/lib/domains/shared/ui/components/loaders/point.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

namespace {

class PointsLoaderState final : public tk::State<PointsLoader> {
 protected:
  void initState() override {
    _timer = tk::Timer::periodic(PointsLoader::kStep, [this] {
      // setState needs a mounted state, so a tick that comes too late stops the timer instead.
      if (!mounted()) return _timer.cancel();
      // The remainder wraps the index: 0, 1, 2, then (2 + 1) % 3 = 0.
      setState([this] { _index = (_index + 1) % 3; });
    });
  }

  void dispose() override { _timer.cancel(); }

  // A tick changes two dots, one fading out while the next fades in.
  tk::WidgetPtr build(tk::BuildContext&) override {
    return tk::SizedBox({.height = PointsLoader::kHeight}, tk::Row({.mainAxisSize = tk::MainAxisSize::min},
                                                                   {
                                                                       Point(_index == 0),
                                                                       tk::SizedBox({.width = PointsLoader::kGap}),
                                                                       Point(_index == 1),
                                                                       tk::SizedBox({.width = PointsLoader::kGap}),
                                                                       Point(_index == 2),
                                                                   }));
  }

 private:
  int _index = 0;
  tk::Timer _timer;
};

}  // namespace

std::shared_ptr<tk::StateBase> PointsLoader::createState() const { return std::make_shared<PointsLoaderState>(); }

}  // namespace quorvel
