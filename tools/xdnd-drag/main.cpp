// Drags files as a file manager would, through the X server: the drag starts
// at the first point, moves through the others one after another (each
// waits for the target's answer to the one before, then the step), and is
// released at the last; --step-ms N sets the time between moves (400 ms by default, a hand
// that waits for the zone to light up; a few ms is a quick flick). Prints
// what the target told it, one line each:
//   result copy|ignore          what the drag ended with
//   status accept:copy ...      every XdndStatus in order: the accept flag
//                               ("accept" or "refuse") and the action
//   finished accept:copy        the XdndFinished after a drop, or "finished
//                               none" when the target sent none
// and stays until the target has taken the data of the drop.
//
// The pointer is not moved: the moves are handed to Qt's drag as mouse
// events, and Qt speaks XDND with whatever window lies under each point.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kStepMs = 400;
// How long a move waits for the target's answer to the one before.
constexpr int kAnswerMs = 5000;
// How long a target may take to finish a drop (it reads the data first).
constexpr int kFinishMs = 20000;

int usage() {
  std::fprintf(stderr, "usage: ardentis-xdnd-drag [--step-ms N] X,Y [X,Y ...] -- FILE...\n");
  return 2;
}

void send(QWidget& source, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(0, 0), QPointF(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&source, &event);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return value;
}

// What the target tells the source, read off the wire before Qt handles it.
class XdndAnswers : public QAbstractNativeEventFilter {
 public:
  explicit XdndAnswers(xcb_connection_t* connection)
      : copy(atom(connection, "XdndActionCopy")),
        move(atom(connection, "XdndActionMove")),
        link(atom(connection, "XdndActionLink")),
        statusType(atom(connection, "XdndStatus")),
        finishedType(atom(connection, "XdndFinished")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const uint32_t* data = client->data.data32;
    if (client->type == statusType) {
      statuses.push_back(answer(data[1] & 1, data[4]));
    } else if (client->type == finishedType) {
      finished = answer(data[1] & 1, data[2]);
    }
    return false;
  }

  std::vector<std::string> statuses;
  std::optional<std::string> finished;

 private:
  std::string answer(bool accepted, xcb_atom_t action) const {
    std::string name = "none";
    if (action == copy) name = "copy";
    if (action == move) name = "move";
    if (action == link) name = "link";
    if (action != XCB_ATOM_NONE && name == "none") name = "other";
    return std::string(accepted ? "accept:" : "refuse:") + name;
  }

  const xcb_atom_t copy, move, link, statusType, finishedType;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<QPoint> points;
  QList<QUrl> files;
  bool afterPoints = false;
  int stepMs = kStepMs;
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() >= 2 && args[0] == QLatin1String("--step-ms")) {
    bool ok = false;
    stepMs = args[1].toInt(&ok);
    if (!ok || stepMs < 1) return usage();
    args = args.mid(2);
  }
  for (const QString& arg : args) {
    if (arg == QLatin1String("--")) {
      afterPoints = true;
    } else if (afterPoints) {
      files << QUrl::fromLocalFile(arg);
    } else {
      const QStringList xy = arg.split(QLatin1Char(','));
      bool okX = false, okY = false;
      if (xy.size() != 2) return usage();
      points.emplace_back(xy[0].toInt(&okX), xy[1].toInt(&okY));
      if (!okX || !okY) return usage();
    }
  }
  if (points.empty() || files.isEmpty()) return usage();

  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) {
    std::fprintf(stderr, "ardentis-xdnd-drag: needs an X server (QT_QPA_PLATFORM=xcb)\n");
    return 2;
  }
  XdndAnswers answers(x11->connection());
  app.installNativeEventFilter(&answers);

  // Out of the way in the screen's far corner: the drag must not find its
  // own window under a point.
  QWidget source;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  source.setGeometry(screen.right() - 40, screen.bottom() - 40, 30, 30);
  source.show();

  Qt::DropAction result = Qt::IgnoreAction;
  QTimer::singleShot(500, &app, [&] {
    auto* mime = new QMimeData;
    mime->setUrls(files);
    // Qt may still serve its data after exec returns; it goes with `source`.
    auto* drag = new QDrag(&source);
    drag->setMimeData(mime);
    // Each move, and the release, waits for the target's answer to the move
    // before: Qt sends no move while that answer is on its way, and a move
    // it skips is lost, however busy the machine. A point where no answer
    // comes (no drop target under it) waits kAnswerMs.
    std::size_t next = 0;
    std::size_t answersBefore = 0;
    QElapsedTimer sinceMove;
    QTimer steps;
    steps.setInterval(stepMs);
    QObject::connect(&steps, &QTimer::timeout, &app, [&] {
      if (next > 0 && answers.statuses.size() == answersBefore && sinceMove.elapsed() < kAnswerMs) {
        return;
      }
      if (next < points.size()) {
        answersBefore = answers.statuses.size();
        sinceMove.start();
        send(source, QEvent::MouseMove, points[next++], Qt::LeftButton);
      } else {
        steps.stop();
        send(source, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
      }
    });
    steps.start();
    result = drag->exec(Qt::CopyAction);
    steps.stop();
    // The target reads the files' addresses from us once the drop has
    // landed, as from a file manager that stays open, then says it has
    // finished. Without a drop there is nothing to wait for.
    QElapsedTimer waited;
    waited.start();
    auto* finish = new QTimer(&app);
    QObject::connect(finish, &QTimer::timeout, &app, [&, finish, waited] {
      if (result != Qt::IgnoreAction && !answers.finished && waited.elapsed() < kFinishMs) return;
      finish->stop();
      std::printf("result %s\n", result == Qt::CopyAction ? "copy" : "ignore");
      std::string statuses = "status";
      for (const std::string& status : answers.statuses) statuses += " " + status;
      std::printf("%s\nfinished %s\n", statuses.c_str(), answers.finished.value_or("none").c_str());
      std::fflush(stdout);
      QCoreApplication::quit();
    });
    finish->start(20);
  });
  // A drag that never ends is a failure, not a hang.
  QTimer::singleShot(kFinishMs + 30000, &app, [] { QCoreApplication::exit(3); });
  return app.exec();
}
