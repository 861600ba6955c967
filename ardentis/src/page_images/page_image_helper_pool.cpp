#include "page_images/page_image_helper_pool.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCborMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <thread>

#include "page_images/page_image_helper.h"

namespace ardentis {
namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

std::optional<PageImageHelperProcess> spawnHelper(const PageImageHelperKind& kind,
                                                  PageImageProblem* failure) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    if (failure) *failure = {PageImageProblemKind::noSocket, {}, std::strerror(errno)};
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  // Stray output of the libraries goes to standard error, never into the channel.
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string program = kind.program;
  std::vector<std::string> environment = kind.environment;
  std::vector<char*> argv{program.data(), nullptr};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pair[1]);
  if (error != 0) {
    ::close(pair[0]);
    if (failure)
      *failure = {PageImageProblemKind::helperNotStarted, {}, std::strerror(error), program};
    return std::nullopt;
  }
  PageImageHelperProcess helper;
  helper.pid = pid;
  helper.channel = std::make_unique<PageImageChannel>(pair[0]);
  helper.started = std::chrono::steady_clock::now();
  // Room for its working set and for mapping the largest file a helper takes.
  const auto addressSpace = static_cast<qint64>(2 * kind.memoryCap + kind.memoryCap / 2);
  // Not sent when the helper has already closed its channel: it is ending,
  // and its end (awaited by whoever holds it) tells why better than the
  // channel would.
  helper.channel->send({{key("op"), key("hello")},
                        {key("parent"), static_cast<qint64>(::getpid())},
                        {key("folder"), QString::fromStdString(kind.folder)},
                        {key("addressSpace"), addressSpace}});
  return helper;
}

// A kept helper that has ended by itself (or lost its channel) is of no use.
bool alive(PageImageHelperProcess& helper) {
  int status = 0;
  if (helper.pid <= 0) return false;
  if (::waitpid(helper.pid, &status, WNOHANG) == helper.pid) {
    helper.pid = -1;
    return false;
  }
  return true;
}

}  // namespace

// The one thread that starts helpers; jobs run in the order posted. Between
// jobs it sleeps in poll() on the kept helpers' channels, so a helper that
// ends while it waits wakes it at once and an idle program costs no CPU.
class PageImageHelperPool::Starter {
 public:
  // watched: the channels to sleep on; woken: called when one has something.
  Starter(std::function<std::vector<int>()> watched, std::function<void()> woken)
      : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        watched_(std::move(watched)),
        woken_(std::move(woken)),
        thread_([this] { serve(); }) {}
  ~Starter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake();
    thread_.join();
    if (wake_ >= 0) ::close(wake_);
  }
  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake();
  }
  // The channels to sleep on changed.
  void wake() {
    const std::uint64_t one = 1;
    if (wake_ >= 0) (void)::write(wake_, &one, sizeof one);
  }

 private:
  void serve() {
    ::pthread_setname_np(::pthread_self(), "page-helpers");
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard lock(mutex_);
        if (!jobs_.empty()) {
          job = std::move(jobs_.front());
          jobs_.pop_front();
        } else if (stop_) {
          return;
        }
      }
      if (job) {
        job();
        continue;
      }
      std::vector<pollfd> fds{{wake_, POLLIN, 0}};
      for (const int fd : watched_()) fds.push_back({fd, POLLIN, 0});
      // Without an eventfd (never seen), a slow look instead of none.
      const int ready = ::poll(fds.data(), fds.size(), wake_ >= 0 ? -1 : 1000);
      if (ready < 0) continue;
      if (fds[0].revents != 0) {
        std::uint64_t count = 0;
        (void)::read(wake_, &count, sizeof count);
      }
      if (wake_ < 0 || std::any_of(fds.begin() + 1, fds.end(),
                                   [](const pollfd& fd) { return fd.revents != 0; })) {
        woken_();
      }
    }
  }

  int wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::function<std::vector<int>()> watched_;
  std::function<void()> woken_;
  std::thread thread_;
};

int endPageImageHelper(PageImageHelperProcess& helper, std::chrono::milliseconds grace,
                       bool* killed) {
  if (killed) *killed = false;
  if (helper.pid <= 0) return 0;
  if (helper.channel) helper.channel->close();
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + grace;
  for (;;) {
    const pid_t ended = ::waitpid(helper.pid, &status, WNOHANG);
    if (ended == helper.pid) {
      helper.pid = -1;
      return status;
    }
    if (ended < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(helper.pid, SIGKILL);
  if (killed) *killed = true;
  while (::waitpid(helper.pid, &status, 0) < 0 && errno == EINTR) {
  }
  helper.pid = -1;
  return status;
}

PageImageHelperPool& PageImageHelperPool::shared() {
  static std::mutex mutex;
  static PageImageHelperPool* pool = nullptr;
  static pid_t owner = 0;
  std::lock_guard lock(mutex);
  if (pool == nullptr || owner != ::getpid()) {
    // A forked child: the parent's helpers and thread are not its own, so
    // the old pool is left untouched.
    const bool first = pool == nullptr;
    pool = new PageImageHelperPool();
    owner = ::getpid();
    // Kept helpers end with the program (the signal also ends them on a crash).
    if (first)
      std::atexit([] {
        if (owner == ::getpid()) pool->endAll();
      });
  }
  return *pool;
}

PageImageHelperPool::PageImageHelperPool()
    : starter_(std::make_unique<Starter>(
          [this] {
            std::lock_guard lock(mutex_);
            std::vector<int> fds;
            for (const PageImageHelperProcess& helper : ready_) fds.push_back(helper.channel->fd());
            return fds;
          },
          [this] { reapEnded(); })) {}

bool PageImageHelperPool::readHello(PageImageHelperProcess& helper) {
  const bool received = helper.channel->receiveSome();
  const std::optional<QCborMap> answer = received ? helper.channel->next() : std::nullopt;
  if (answer && answer->value(key("op")).toString() == QLatin1String("hello") &&
      answer->value(key("version")).toInteger() == kPageImageHelperVersion) {
    helper.greeted = true;
    return true;
  }
  // Only part of the answer so far.
  return received && !answer && !helper.channel->garbage();
}

void PageImageHelperPool::reapEnded() {
  std::vector<PageImageHelperProcess> ended;
  {
    std::lock_guard lock(mutex_);
    for (PageImageHelperProcess& helper : ready_) {
      pollfd fd{helper.channel->fd(), POLLIN, 0};
      if (::poll(&fd, 1, 0) <= 0) continue;
      // A waiting helper says nothing once it has said hello: anything
      // else, or the end of its channel, is its end.
      if (helper.greeted || !readHello(helper)) ended.push_back(std::move(helper));
    }
    if (ended.empty()) return;
    std::erase_if(ready_, [](const PageImageHelperProcess& h) { return !h.channel; });
    failedStarts_ += static_cast<int>(ended.size());
  }
  for (PageImageHelperProcess& helper : ended) endPageImageHelper(helper);
  fill();
}

PageImageHelperPool::~PageImageHelperPool() {
  endAll();
  starter_.reset();
}

PageImageHelperPool::Loan::Loan(PageImageHelperPool& pool, PageImageHelperKind kind, int count)
    : pool_(pool), kind_(std::move(kind)), count_(count) {}

PageImageHelperPool::Loan::~Loan() {
  if (!given_) pool_.forget(out_);
}

std::vector<PageImageHelperProcess> PageImageHelperPool::Loan::takeReady() {
  std::vector<PageImageHelperProcess> taken = pool_.take(kind_, count_);
  out_ += static_cast<int>(taken.size());
  return taken;
}

std::optional<PageImageHelperProcess> PageImageHelperPool::Loan::start(PageImageProblem* failure) {
  std::optional<PageImageHelperProcess> helper = pool_.lend(kind_, failure);
  if (helper) ++out_;
  return helper;
}

void PageImageHelperPool::Loan::giveBack(std::vector<PageImageHelperProcess> usable) {
  if (given_) return;
  given_ = true;
  pool_.give(kind_, std::move(usable), count_, out_);
}

std::optional<PageImageHelperProcess> PageImageHelperPool::lend(const PageImageHelperKind& kind,
                                                                PageImageProblem* failure) {
  std::promise<std::optional<PageImageHelperProcess>> started;
  PageImageProblem why;
  // On the pool's thread, after any start under way: a helper it has just
  // kept serves the batch instead of a new one beside it.
  starter_->post([&] {
    {
      std::lock_guard lock(mutex_);
      while (kind == kind_ && !ready_.empty()) {
        PageImageHelperProcess helper = std::move(ready_.back());
        ready_.pop_back();
        if (alive(helper)) {
          ++lent_;
          started.set_value(std::move(helper));
          return;
        }
        endPageImageHelper(helper);
      }
    }
    auto helper = spawnHelper(kind, &why);
    if (helper) {
      std::lock_guard lock(mutex_);
      ++lent_;
    }
    started.set_value(std::move(helper));
  });
  auto helper = started.get_future().get();
  if (!helper && failure) *failure = why;
  return helper;
}

std::vector<PageImageHelperProcess> PageImageHelperPool::take(const PageImageHelperKind& kind,
                                                              int count) {
  std::vector<PageImageHelperProcess> taken;
  std::lock_guard lock(mutex_);
  if (!(kind == kind_)) {
    for (PageImageHelperProcess& helper : ready_) endPageImageHelper(helper);
    ready_.clear();
    kind_ = kind;
    wanted_ = 0;
    return taken;
  }
  while (!ready_.empty() && static_cast<int>(taken.size()) < count) {
    PageImageHelperProcess helper = std::move(ready_.back());
    ready_.pop_back();
    if (alive(helper)) {
      taken.push_back(std::move(helper));
    } else {
      endPageImageHelper(helper);
    }
  }
  lent_ += static_cast<int>(taken.size());
  starter_->wake();  // their channels are the batch's now
  return taken;
}

void PageImageHelperPool::give(const PageImageHelperKind& kind,
                               std::vector<PageImageHelperProcess> helpers, int count, int lent) {
  std::vector<PageImageHelperProcess> ended;
  {
    std::lock_guard lock(mutex_);
    lent_ -= lent;
    if (!(kind == kind_)) {
      for (PageImageHelperProcess& helper : ready_) ended.push_back(std::move(helper));
      ready_.clear();
      kind_ = kind;
    }
    wanted_ = count;
    // A batch has passed: the helpers may be started again.
    failedStarts_ = 0;
    for (PageImageHelperProcess& helper : helpers) {
      // Its file's bytes and pages are not kept while it waits.
      const bool resting = !helper.greeted || helper.channel->send({{key("op"), key("rest")}});
      if (resting && alive(helper) && static_cast<int>(ready_.size()) + lent_ < count) {
        ready_.push_back(std::move(helper));
      } else {
        ended.push_back(std::move(helper));
      }
    }
  }
  for (PageImageHelperProcess& helper : ended) endPageImageHelper(helper);
  starter_->post([this] { fill(); });
}

void PageImageHelperPool::forget(int lent) {
  std::lock_guard lock(mutex_);
  lent_ -= lent;
}

void PageImageHelperPool::warm(const PageImageHelperKind& kind, int count) {
  give(kind, {}, count, 0);
}

bool PageImageHelperPool::missing() const {
  return static_cast<int>(ready_.size()) + lent_ < wanted_;
}

void PageImageHelperPool::fill() {
  for (;;) {
    PageImageHelperKind kind;
    {
      std::lock_guard lock(mutex_);
      // Helpers that keep ending (a library missing, a crash at start) are
      // not started again before the next batch, which says why.
      if (!missing() || failedStarts_ >= kMostFailedStarts) return;
      kind = kind_;
    }
    auto helper = spawnHelper(kind, nullptr);
    std::lock_guard lock(mutex_);
    if (!helper) {
      ++failedStarts_;
      return;  // the batch that needs one will say why
    }
    if (kind == kind_ && missing()) {
      ready_.push_back(std::move(*helper));
    } else {
      endPageImageHelper(*helper);
    }
  }
}

bool PageImageHelperPool::readyNow(int count) {
  bool all = true;
  std::lock_guard lock(mutex_);
  for (PageImageHelperProcess& helper : ready_) {
    if (helper.greeted) continue;
    pollfd fd{helper.channel->fd(), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0 && !readHello(helper)) {
      endPageImageHelper(helper);
      ++failedStarts_;
    }
    all = all && helper.greeted;
  }
  // One that answered wrongly is ended; another takes its place.
  if (std::erase_if(ready_, [](const PageImageHelperProcess& h) { return h.pid <= 0; }) > 0) {
    starter_->post([this] { fill(); });
    return false;
  }
  return all && static_cast<int>(ready_.size()) >= count;
}

void PageImageHelperPool::passStarts() {
  std::promise<void> passed;
  starter_->post([&] { passed.set_value(); });
  passed.get_future().wait();
}

bool PageImageHelperPool::ready(int count, std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  for (;;) {
    // A start under way ends in one more kept helper or in its end: ready
    // once the pool's thread has passed it with nothing changed.
    if (readyNow(count)) {
      passStarts();
      if (readyNow(count)) return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void PageImageHelperPool::endAll() {
  auto endReady = [this] {
    std::lock_guard lock(mutex_);
    for (PageImageHelperProcess& helper : ready_) endPageImageHelper(helper);
    ready_.clear();
    wanted_ = 0;
  };
  endReady();
  // A start under way ends with its own check of wanted_; once the thread
  // has passed this job, none is left.
  passStarts();
  endReady();
}

std::vector<pid_t> PageImageHelperPool::kept() const {
  std::lock_guard lock(mutex_);
  std::vector<pid_t> pids;
  for (const PageImageHelperProcess& helper : ready_) pids.push_back(helper.pid);
  return pids;
}

bool PageImageHelperPool::restingUntilNextBatch() const {
  std::lock_guard lock(mutex_);
  return failedStarts_ >= kMostFailedStarts && missing();
}

}  // namespace ardentis
