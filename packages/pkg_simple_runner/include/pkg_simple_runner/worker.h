#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "pkg_simple_runner/message_port.h"
#include "pkg_simple_runner/simple_runner_text.h"

class QWidget;

namespace pkg_simple_runner {

class FormParametersProvider;

// The base of every run's parameters: plain data that is copied into the
// background worker.
class WorkerParameters {
 public:
  WorkerParameters(SendPort messagePort, std::shared_ptr<const SimpleRunnerText> simpleRunnerText)
      : messagePort(std::move(messagePort)), simpleRunnerText(std::move(simpleRunnerText)) {}
  virtual ~WorkerParameters() = default;

  // A deep copy of the whole object, of its most derived type.
  virtual std::shared_ptr<WorkerParameters> clone() const {
    return std::make_shared<WorkerParameters>(*this);
  }

  // Whether the user asked the run to stop. A job looks between its units
  // of work (documents, sheets) and then ends early, leaving no incomplete
  // output under its name. The flag is shared by every copy of the object.
  bool stopRequested() const { return stop && stop->load(); }
  // Said by a job whose last unit of work is complete: a stop that lands
  // after it cut nothing short, so the run ends as complete, not stopped.
  void markComplete() const {
    if (complete) complete->store(true);
  }

  SendPort messagePort;
  std::shared_ptr<const SimpleRunnerText> simpleRunnerText;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> complete = std::make_shared<std::atomic<bool>>(false);
};

// An application's two callbacks: build the run's parameters on the UI
// thread at Start, and run the job in the background worker. The job ends
// by returning; it fails by throwing.
struct Worker {
  using WorkerCallback = std::function<void(std::shared_ptr<WorkerParameters>)>;
  using ParametersCallback = std::function<std::shared_ptr<WorkerParameters>(
      QWidget* context, FormParametersProvider& provider, const WorkerParameters& base)>;

  WorkerCallback workerCallback;
  ParametersCallback parametersCallback;
};

}  // namespace pkg_simple_runner
