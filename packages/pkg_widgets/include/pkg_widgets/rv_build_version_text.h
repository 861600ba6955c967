#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace pkg_widgets {

// The notice of a newer version that follows the build-version line. Nothing
// in this system looks a newer version up, so it shows nothing unless its
// state is set: a blinking version text that opens the download address, or
// an error icon when the lookup failed.
class RVQuorvelVersion : public QWidget {
  Q_OBJECT

 public:
  struct State {
    std::optional<QString> newVersion = {};
    std::optional<QUrl> downloadUrl = {};
    bool fetchFailed = false;
  };

  explicit RVQuorvelVersion(QWidget* parent = nullptr);

  const State& state() const { return state_; }
  void setState(State state);
  // True when it shows anything.
  bool showsSomething() const { return shows_; }

 private:
  void rebuild();

  State state_;
  bool shows_ = false;
};

// The build-version line of the footer: the provided RVBuildVersion's build,
// revision and version texts joined by " • " in grey at 12 pixels (the
// defaults when none is provided), then the version notice.
class RVBuildVersionText : public QWidget {
  Q_OBJECT

 public:
  explicit RVBuildVersionText(QWidget* parent);

  QString text() const { return text_; }
  RVQuorvelVersion* notice() const { return notice_; }

 private:
  QString text_;
  RVQuorvelVersion* notice_;
};

}  // namespace pkg_widgets
