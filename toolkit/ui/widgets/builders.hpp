/*
 * Turns notifications from outside the tree into rebuilds. ListenableBuilder and StreamBuilder are
 * stateful because a registration has to be held from initState to dispose; ValueListenableBuilder
 * holds none and wraps its work in a ListenableBuilder. StreamBuilder's state folds values, errors
 * and the end of the stream into one AsyncSnapshot, and build passes that snapshot to the current
 * widget's builder.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream.hpp"
#include "toolkit/async/stream_subscription.hpp"
#include "toolkit/ui/listenable.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

// Widgets that rebuild from something outside the tree: a listenable, a value
// notifier, a stream, a future.
namespace tk {

// Rebuilds whenever `listenable` notifies.
class ListenableBuilder final : public StatefulWidget {
 public:
  using BuildFn = std::function<WidgetPtr(BuildContext&)>;
  ListenableBuilder(ListenableRef listenable, BuildFn builder)
      : _listenable(listenable), _builder(std::move(builder)) {}
  const ListenableRef& listenable() const noexcept { return _listenable; }
  WidgetPtr callBuilder(BuildContext& context) const { return _builder(context); }
  std::shared_ptr<StateBase> createState() const override;

 private:
  ListenableRef _listenable;
  BuildFn _builder;
};

// Rebuilds with the notifier's value whenever it changes.
template <class T>
class ValueListenableBuilder final : public StatelessWidget {
 public:
  using BuildFn = std::function<WidgetPtr(BuildContext&, const T&)>;
  // Only the notifier's address is kept, so the notifier has to outlive this widget and the
  // ListenableBuilder made from it.
  ValueListenableBuilder(ValueNotifier<T>& notifier, BuildFn builder)
      : _notifier(&notifier), _builder(std::move(builder)) {}
  WidgetPtr build(BuildContext&) const override {
    auto* notifier = _notifier;
    auto builder = _builder;
    // The closure captures local copies, so it doesn't point back at this widget. The value is
    // read when the closure runs, so a rebuild sees the current one.
    return ListenableBuilder(*notifier, [notifier, builder](BuildContext& c) { return builder(c, notifier->value()); });
  }

 private:
  ValueNotifier<T>* _notifier;
  BuildFn _builder;
};

enum class ConnectionState { none, waiting, active, done };

template <class T>
struct AsyncSnapshot {
  ConnectionState state = ConnectionState::none;
  std::optional<T> data;
  std::exception_ptr error;
  bool hasData() const { return data.has_value(); }
  bool hasError() const { return error != nullptr; }
};

// Builds with the latest event of a stream. It listens to the stream it was
// first built with; give it a new key to listen to another.
template <class T>
class StreamBuilder final : public StatefulWidget {
 public:
  using BuildFn = std::function<WidgetPtr(BuildContext&, const AsyncSnapshot<T>&)>;
  StreamBuilder(Stream<T> stream, BuildFn builder, std::optional<T> initialData = std::nullopt)
      : _stream(std::move(stream)), _builder(std::move(builder)), _initial(std::move(initialData)) {}
  std::shared_ptr<StateBase> createState() const override { return std::make_shared<StreamState>(); }

 private:
  class StreamState final : public State<StreamBuilder> {
   protected:
    // Initial data is in place before the first build, so hasData() can be true while the state is
    // still waiting.
    void initState() override {
      _snapshot.data = this->widget()._initial;
      subscribe();
    }
    // The callbacks hold a raw pointer to this state, so the subscription must not be kept past
    // disposal.
    void dispose() override { _subscription.reset(); }
    WidgetPtr build(BuildContext& context) override { return this->widget()._builder(context, _snapshot); }

   private:
    void subscribe() {
      // Set before listen(), so an event delivered during that call wouldn't be overwritten with
      // waiting.
      _snapshot.state = ConnectionState::waiting;
      _subscription.emplace(this->widget()._stream.listen(
          [this](const T& value) {
            this->setState([&] {
              _snapshot.state = ConnectionState::active;
              _snapshot.data = value;
              _snapshot.error = nullptr;
            });
          },
          [this](std::exception_ptr e) {
            // Data is left alone: after value 7 and then an error, the snapshot holds both until
            // the next value clears the error.
            this->setState([&] {
              _snapshot.state = ConnectionState::active;
              _snapshot.error = e;
            });
          },
          [this] { this->setState([&] { _snapshot.state = ConnectionState::done; }); }));
    }
    AsyncSnapshot<T> _snapshot;
    std::optional<StreamSubscription<T>> _subscription;
  };

  Stream<T> _stream;
  BuildFn _builder;
  std::optional<T> _initial;
};

}  // namespace tk
