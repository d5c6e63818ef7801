#include "platform/maths/node_math_worker.hpp"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "toolkit/async/event_loop.hpp"

extern char** environ;

namespace platform {

namespace {

// The loop-side end of a worker. The reader's posts hold it, so one that runs
// after the worker stopped finds `stopped` set and does nothing.
struct WorkerReceiver {
  MathWorkerEvents events;
  bool stopped = false;  // loop thread only
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads the worker's answers until its output closes, one post per line.
void readAnswers(int fd, tk::EventLoop* loop, std::shared_ptr<WorkerReceiver> receiver) {
  std::string pending;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      loop->postFromAnyThread([receiver, line = pending.substr(start, end - start)]() mutable {
        if (!receiver->stopped && receiver->events.onLine) receiver->events.onLine(std::move(line));
      });
      start = end + 1;
    }
    pending.erase(0, start);
  }
  loop->postFromAnyThread([receiver] {
    if (receiver->stopped) return;
    receiver->stopped = true;
    if (receiver->events.onExit) receiver->events.onExit();
  });
}

}  // namespace

struct NodeMathWorker::Process {
  pid_t pid = -1;
  int input = -1;   // our end of the worker's standard input
  int output = -1;  // our end of its standard output
  std::thread reader;
  std::shared_ptr<WorkerReceiver> receiver;
};

NodeMathWorker::NodeMathWorker(const NodeMathWorkerOptions& options, MathWorkerEvents events)
    : _process(std::make_unique<Process>()) {
  auto& loop = tk::EventLoop::current();
  // Sockets rather than pipes: a write to a worker that died fails with EPIPE
  // (MSG_NOSIGNAL) instead of raising SIGPIPE in the app.
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  auto fail = [&](int error, const char* what) {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) closeFd(*fd);
    throw std::system_error(error, std::generic_category(), what);
  };
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) fail(errno, "maths worker: socketpair");
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0) fail(errno, "maths worker: socketpair");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // A formula must not take the machine's memory: the heap is capped.
  std::vector<std::string> args{options.node, "--max-old-space-size=256", options.script, options.nodeModules};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool onPath = options.node.find('/') == std::string::npos;
  const int spawned = onPath ? ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                             : ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) fail(spawned, "maths worker: cannot start node");
  closeFd(in[1]);
  closeFd(out[1]);

  auto& p = *_process;
  p.pid = pid;
  p.input = in[0];
  p.output = out[0];
  p.receiver = std::make_shared<WorkerReceiver>(WorkerReceiver{std::move(events)});
  p.reader = std::thread(readAnswers, p.output, &loop, p.receiver);
}

MathWorkerLauncher NodeMathWorker::launcher(NodeMathWorkerOptions options) {
  return [options = std::move(options)](MathWorkerEvents events) -> std::unique_ptr<MathWorker> {
    return std::make_unique<NodeMathWorker>(options, std::move(events));
  };
}

NodeMathWorker::~NodeMathWorker() {
  auto& p = *_process;
  p.receiver->stopped = true;
  // Ends the reader's read at once, whatever the process does.
  ::shutdown(p.output, SHUT_RDWR);
  if (p.reader.joinable()) p.reader.join();
  ::kill(p.pid, SIGKILL);
  int status = 0;
  while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
  }
  closeFd(p.input);
  closeFd(p.output);
}

void NodeMathWorker::send(const std::string& line) {
  const std::string data = line + "\n";
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(_process->input, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the worker has gone; its exit comes through the reader
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace platform
