// Drags files as a file manager would, through the X server: the drag starts
// at the first point, moves through the others one after another (each
// waits for the target's answer to the one before), and is released at the
// last; --step-ms N sets the time between moves (400 ms by default, a hand
// that waits for the zone to light up; a few ms is a quick flick). Prints what the target did with
// it: "copy" or "ignore", then stays a few seconds to hand the target the data of the drop.
//
// The pointer is not moved: the moves are handed to Qt's drag as mouse
// events, and Qt speaks XDND with whatever window lies under each point.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStepMs = 400;
constexpr int kServeMs = 3000;

int usage() {
  std::fprintf(stderr, "usage: ardentis-xdnd-drag [--step-ms N] X,Y [X,Y ...] -- FILE...\n");
  return 2;
}

void send(QWidget& source, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(0, 0), QPointF(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&source, &event);
}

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
    // The last point twice: Qt sends no move while the target's answer to the
    // one before is on its way, so on a busy machine the first may be
    // skipped; a second at the same point is skipped only when it is known.
    points.push_back(points.back());
    std::size_t next = 0;
    QTimer steps;
    steps.setInterval(stepMs);
    QObject::connect(&steps, &QTimer::timeout, &app, [&] {
      if (next < points.size()) {
        send(source, QEvent::MouseMove, points[next++], Qt::LeftButton);
      } else {
        steps.stop();
        send(source, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
      }
    });
    steps.start();
    result = drag->exec(Qt::CopyAction);
    steps.stop();
    std::printf("%s\n", result == Qt::CopyAction ? "copy" : "ignore");
    std::fflush(stdout);
    // The target reads the files' addresses from us once the drop has
    // landed, as from a file manager that stays open.
    QTimer::singleShot(kServeMs, &app, [] { QCoreApplication::quit(); });
  });
  // A drag that never ends is a failure, not a hang.
  QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
  return app.exec();
}
