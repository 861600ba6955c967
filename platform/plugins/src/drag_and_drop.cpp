#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborArray>
#include <QCborMap>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <optional>

namespace platform_plugins {

namespace ch = platform_engine::channels;
namespace ev = ch::drag_and_drop_events;

namespace {

// A file URI without host, query or fragment names a local path.
QString localPath(const QUrl& url) {
  if (!url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment()) return {};
  return url.toLocalFile();
}

// Each file address the drag offers, as one item.
QCborArray describeUrls(const QList<QUrl>& urls) {
  QCborArray items;
  for (const QUrl& url : urls) {
    QCborMap item{{QLatin1String(ev::kFormats), QCborArray{QStringLiteral("text/uri-list")}},
                  {QLatin1String(ev::kUri), url.toString(QUrl::FullyEncoded)}};
    QString path = localPath(url);
    if (!path.isEmpty()) item.insert(QLatin1String(ch::args::kPath), path);
    items.append(item);
  }
  return items;
}

// A drag without file addresses, as one item of the formats it offers (their
// content only with `withData`).
QCborArray describeContent(const QMimeData* mime, bool withData) {
  QCborArray items;
  if (mime == nullptr) return items;
  QCborArray formats;
  QCborMap data;
  for (const QString& format : mime->formats()) {
    formats.append(format);
    if (withData) data.insert(format, mime->data(format));
  }
  if (formats.isEmpty()) return items;
  QCborMap item{{QLatin1String(ev::kFormats), formats}};
  if (withData) item.insert(QLatin1String(ev::kData), data);
  items.append(item);
  return items;
}

// The application only ever copies: it keeps the path of a dropped file. A
// source that allows only a move would take the drop as one and may delete
// the original, so such a drag is refused.
bool copyAllowed(const QDropEvent* e) { return (e->possibleActions() & Qt::CopyAction) != 0; }

// Watches drags over the engine's view and asks the application whether it
// takes them. Qt, like the desktop behind it, wants the answer to a pointer
// move and to a drop before the event returns, and passes it on to the drag's
// source: the pointer's shape, and whether the file manager counts the drop
// as copied. So each move and the drop are asked at once, for that very
// point: the source is told "copy" only where the application would take the
// drop, and a drop the application does not take is refused to it.
class DragAndDropPlugin : public ChannelPlugin {
 public:
  explicit DragAndDropPlugin(std::shared_ptr<Registrar> registrar)
      : ChannelPlugin(std::move(registrar), ch::kDragAndDrop) {
    initialize();
    on(ch::drag_and_drop::kInitialize, [this](const MethodCall&, Reply reply) {
      initialize();
      reply.success(true);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view()) return false;
    switch (event->type()) {
      case QEvent::DragEnter: {
        // A new drag. Qt hands the moves that follow only to a widget that
        // took the enter, and an enter is always followed at once by a move
        // to the same point, whose answer is the one the source gets. So the
        // view takes every enter it could copy from, and the point is judged
        // at the move.
        endDrag();
        auto* e = static_cast<QDragEnterEvent*>(event);
        answer(e, takesDrags(e));
        return true;
      }
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const bool copy = takesDrags(e) && takenAt(e->position(), itemsOf(e->mimeData(), false));
        setTarget(copy, e->position());
        answer(e, copy);
        return true;
      }
      case QEvent::DragLeave:
        endDrag();
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        answer(e, takesDrags(e) && drop(e->position(), e->mimeData()));
        endDrag();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  void initialize() {
    view().setAcceptDrops(true);
    view().removeEventFilter(this);
    view().installEventFilter(this);
  }

  static bool takesDrags(const QDropEvent* e) {
    return copyAllowed(e) &&
           platform_engine::Messenger::instance().hasHandler(QLatin1String(ch::kDragAndDropEvents));
  }

  static void answer(QDropEvent* e, bool copy) {
    if (copy) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
    } else {
      e->setDropAction(Qt::IgnoreAction);
      e->ignore();
    }
  }

  static QCborMap eventArguments(QPointF at, QCborArray items) {
    return QCborMap{{QLatin1String(ch::args::kX), at.x()},
                    {QLatin1String(ch::args::kY), at.y()},
                    {QLatin1String(ev::kItems), std::move(items)}};
  }

  static platform_engine::MethodResult ask(const char* method, QPointF at, QCborArray items = {}) {
    return platform_engine::Messenger::instance().invokeMethodNow(
        QLatin1String(ch::kDragAndDropEvents), QLatin1String(method),
        eventArguments(at, std::move(items)));
  }

  // The application would take a drop of these items here. No answer at
  // once counts as no.
  static bool takenAt(QPointF at, QCborArray items) {
    const platform_engine::MethodResult r = ask(ev::kOver, at, std::move(items));
    return r.isSuccess() && r.value().toString() == QLatin1String(ev::kCopy);
  }

  void setTarget(bool on, QPointF at) {
    if (on == target) return;
    target = on;
    ask(on ? ev::kEnter : ev::kLeave, at);
  }

  // Asked again where the drop lands; taken there, the application is made
  // the target when it was not yet, gets the very items it was asked about
  // (content is read now: the drag's data goes with the event) and says
  // whether it took them.
  bool drop(QPointF at, const QMimeData* mime) {
    const QCborArray items = itemsOf(mime, true);
    if (!takenAt(at, items)) return false;
    setTarget(true, at);
    const platform_engine::MethodResult r = ask(ev::kDrop, at, items);
    return r.isSuccess() && r.value().toBool();
  }

  // The drag's items. Its list of file addresses is read from the source
  // once, at the first move, and that list serves every later move and the
  // drop: each read copies the whole list through the display server, and
  // with thousands of files a source may answer a later read with nothing.
  QCborArray itemsOf(const QMimeData* mime, bool withData) {
    if (mime == nullptr) return {};
    // Whether it offers addresses is in its list of formats: nothing is read.
    if (!mime->hasUrls()) return describeContent(mime, withData);
    if (!urls) urls = describeUrls(mime->urls());
    return *urls;
  }

  void endDrag() {
    setTarget(false, {});
    urls.reset();
  }

  bool target = false;             // the application was told "enter"
  std::optional<QCborArray> urls;  // the drag's file addresses, once read
};

}  // namespace

void registerDragAndDrop(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  new DragAndDropPlugin(std::move(registrar));
}

}  // namespace platform_plugins
