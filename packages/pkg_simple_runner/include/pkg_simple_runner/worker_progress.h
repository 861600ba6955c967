// The progress panel shown over the runner page while busy: the processing
// animation beside the status line, the secondary and the primary bars and
// their counters. It reads the nearest provided SimpleRunnerPageModel.
#pragma once

#include <QWidget>
#include <optional>

class QLabel;

namespace pkg_simple_runner {

// A thin rounded bar painted by us; without a value it shows a moving
// segment.
class RunProgressBar : public QWidget {
  Q_OBJECT

 public:
  RunProgressBar(QColor color, QWidget* parent = nullptr);
  void setValue(std::optional<double> value);
  std::optional<double> value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QColor color_;
  std::optional<double> value_;
  int timer_ = 0;
  int phase_ = 0;
};

class WorkerProgress : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kBarWidth = 358;
  static constexpr int kBarHeight = 10;

  // `parent` must already sit below the page model's provider.
  explicit WorkerProgress(QWidget* parent);

  // The parts, for tests.
  QLabel* statusLine() const { return status_; }
  QLabel* primaryCounter() const { return primaryCounter_; }
  QLabel* secondaryCounter() const { return secondaryCounter_; }
  RunProgressBar* primaryBar() const { return primaryBar_; }
  RunProgressBar* secondaryBar() const { return secondaryBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* animation_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* primaryCounter_ = nullptr;
  QLabel* secondaryCounter_ = nullptr;
  RunProgressBar* primaryBar_ = nullptr;
  RunProgressBar* secondaryBar_ = nullptr;
};

}  // namespace pkg_simple_runner
