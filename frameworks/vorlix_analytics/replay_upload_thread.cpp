/*
 * Gives the uploader a thread with its own event loop and turns calls from other threads into
 * tasks on that loop. The constructor returns only when the loop and uploader exist, so the public
 * methods can post at once. The loop, HTTP client and uploader are created and torn down on that
 * thread, and the destructor stops the loop before joining.
 */
#include "frameworks/vorlix_analytics/replay_upload_thread.hpp"

#include <optional>

#include "frameworks/vorlix_analytics/replay_uploader.hpp"
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"
#include "platform/http/curl_http_client.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

// Lives on the upload thread, from the thread's start to its end.
struct ReplayUploadThread::Actor {
  tk::EventLoop* loop = nullptr;  // set once the thread runs
  std::shared_ptr<ReplayUploader> uploader;

  // Posts the operation to the loop and fulfils the promise when the operation's own future
  // completes, not when it is merely started. Both callbacks share the promise, which therefore
  // outlives this call.
  std::future<void> run(std::function<tk::Future<void>(ReplayUploader&)> operation) {
    auto promise = std::make_shared<std::promise<void>>();
    auto result = promise->get_future();
    loop->postFromAnyThread([this, promise, operation = std::move(operation)] {
      auto done = operation(*uploader);
      done.onComplete([promise] { promise->set_value(); });
    });
    return result;
  }
};

ReplayUploadThread::ReplayUploadThread(Settings settings) : _actor(std::make_unique<Actor>()) {
  std::promise<void> started;
  auto ready = started.get_future();
  // The thread holds a plain pointer to the actor; that holds because the destructor joins before
  // _actor is destroyed.
  _thread = std::thread([actor = _actor.get(), settings = std::move(settings), started = std::move(started)]() mutable {
    tk::EventLoop loop;
    // Optional so that the client can be destroyed early, while the loop still exists to finish
    // its requests.
    std::optional<platform::CurlHttpClient> http(std::in_place);
    SdkMultipartClient client(*http, settings.backendUrl, settings.appId);
    ReplayUploader::Dependencies deps;
    deps.sender = std::make_shared<ApiReplaySegmentSender>(client);
    deps.reauthorize = [&client] { return client.reauthorizeSdkSession(); };
    deps.canSend = std::move(settings.canSend);
    deps.onDisabled = [onDisabled = std::move(settings.onDisabled)]() -> tk::Future<void> {
      if (onDisabled) onDisabled();
      co_return;
    };
    actor->uploader = ReplayUploader::make(ReplayUploadQueue(settings.queueDirectory, loop.clock()), std::move(deps));
    actor->loop = &loop;
    // Comes after both actor fields are set: it releases the constructor, and run() uses them from
    // then on.
    started.set_value();
    loop.run();
    // Requests in flight fail as cancelled; their drains end on this loop.
    http.reset();
    loop.runUntilIdle();
    // Dropped here, while the loop and the client that its callbacks refer to are still alive.
    actor->uploader.reset();
  });
  ready.wait();
}

ReplayUploadThread::~ReplayUploadThread() {
  // Without the quit, loop.run() would not return and the join would wait forever.
  _actor->loop->quit();
  _thread.join();
}

std::future<void> ReplayUploadThread::enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) {
  return _actor->run([meta = std::move(meta), videoURL = std::move(videoURL)](ReplayUploader& uploader) {
    return uploader.enqueue(meta, videoURL);
  });
}

std::future<void> ReplayUploadThread::flush(bool resetBackoff) {
  return _actor->run([resetBackoff](ReplayUploader& uploader) { return uploader.flush(resetBackoff); });
}

std::future<void> ReplayUploadThread::purgeQueue() {
  return _actor->run([](ReplayUploader& uploader) { return uploader.purgeQueue(); });
}

}  // namespace vorlix::native
