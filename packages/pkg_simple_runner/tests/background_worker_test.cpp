/*
 * Checks that the background worker starts late, keeps one thread and the posting order, survives
 * a failing job and hands out copies of parameters. The tests wait on the returned futures before
 * they read plain local variables written by the jobs, which is what makes those reads valid
 * without a lock. Only the last test uses the process-wide instance; the others create their own
 * worker.
 */
#include "pkg_simple_runner/background_worker.h"

#include <gtest/gtest.h>

#include <atomic>

#include "pkg_simple_runner/send_port_extension.h"

namespace pkg_simple_runner {
namespace {

class AppParameters : public WorkerParameters {
 public:
  using WorkerParameters::WorkerParameters;
  // Copies through the derived type, so files goes along with the base part.
  std::shared_ptr<WorkerParameters> clone() const override {
    return std::make_shared<AppParameters>(*this);
  }
  std::vector<std::string> files;
};

TEST(BackgroundWorker, StartsAtFirstUseAndReusesItsThread) {
  BackgroundWorker worker;
  EXPECT_FALSE(worker.isStarted());
  std::thread::id first, second;
  worker.post([&] { first = std::this_thread::get_id(); }).get();
  EXPECT_TRUE(worker.isStarted());
  worker.post([&] { second = std::this_thread::get_id(); }).get();
  EXPECT_EQ(first, second);
  EXPECT_NE(first, std::this_thread::get_id());
}

TEST(BackgroundWorker, RunsOneJobAtATimeInOrder) {
  BackgroundWorker worker;
  std::atomic<int> running = 0;
  std::vector<int> order;
  std::vector<std::future<void>> done;
  for (int i = 0; i < 5; ++i) {
    done.push_back(worker.post([&, i] {
      // Two overlapping jobs would bring the counter to 2. The short sleep keeps each job active
      // long enough for an overlap to show.
      EXPECT_EQ(++running, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      order.push_back(i);
      --running;
    }));
  }
  for (auto& f : done) f.get();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BackgroundWorker, ReportsFailureAndGoesOn) {
  BackgroundWorker worker;
  std::exception_ptr seen;
  auto failed = worker.post([] { throw std::runtime_error("boom"); },
                            [&](std::exception_ptr e) { seen = e; });
  EXPECT_THROW(failed.get(), std::runtime_error);
  // post() completes the future after onFinished has returned, so seen is already set once get()
  // has thrown.
  ASSERT_TRUE(seen);
  EXPECT_EQ(errorText(seen), "boom");
  bool ran = false;
  worker.post([&] { ran = true; }).get();
  EXPECT_TRUE(ran);
}

TEST(BackgroundWorker, JobGetsACopyOfItsParameters) {
  BackgroundWorker worker;
  ReceivePort receive;
  AppParameters parameters(receive.sendPort(), std::make_shared<SimpleRunnerTextNl>());
  parameters.files = {"c.pdf", "a.pdf"};
  const WorkerParameters* seenAddress = nullptr;
  Worker job;
  job.workerCallback = [&](std::shared_ptr<WorkerParameters> p) {
    seenAddress = p.get();
    auto& app = dynamic_cast<AppParameters&>(*p);
    // Sorts in place, which would reorder the caller's list if the job had been given the
    // original.
    std::sort(app.files.begin(), app.files.end());
    p->messagePort.send("sorted " + app.files.front());
  };
  worker.run(job, parameters).get();
  EXPECT_NE(seenAddress, &parameters);
  EXPECT_EQ(parameters.files, (std::vector<std::string>{"c.pdf", "a.pdf"}));
  // No wait is needed, as the message was sent before the future became ready. The port was opened
  // on this thread, which tryReceive() demands.
  auto message = receive.tryReceive();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<TextMessage>(*message).text, "sorted a.pdf");
}

TEST(BackgroundWorker, ProcessWideInstanceIsOne) {
  EXPECT_EQ(&BackgroundWorker::instance(), &BackgroundWorker::instance());
}

}  // namespace
}  // namespace pkg_simple_runner
