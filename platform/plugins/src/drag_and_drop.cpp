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
#include <QPointer>

namespace platform_plugins {

namespace ch = platform_engine::channels;
namespace ev = ch::drag_and_drop_events;

namespace {

// A file URI without host, query or fragment names a local path.
QString localPath(const QUrl& url) {
  if (!url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment()) return {};
  return url.toLocalFile();
}

QCborArray describeItems(const QMimeData* mime, bool withData) {
  QCborArray items;
  if (mime == nullptr) return items;
  if (mime->hasUrls()) {
    for (const QUrl& url : mime->urls()) {
      QCborMap item{{QLatin1String(ev::kFormats), QCborArray{QStringLiteral("text/uri-list")}},
                    {QLatin1String(ev::kUri), url.toString(QUrl::FullyEncoded)}};
      QString path = localPath(url);
      if (!path.isEmpty()) item.insert(QLatin1String(ch::args::kPath), path);
      items.append(item);
    }
    return items;
  }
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
// takes them. Qt wants the answer to a pointer move at once, the application
// answers later; answering a move with the answer to the one before would
// refuse the move that enters a drop area, and a drop that follows it would
// never come. So each move is answered for itself: with the application's
// answer for that very point when one is known, else taken, and a drop is
// judged where it lands, by asking the application there.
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
      case QEvent::DragEnter:
        endDrag();
        [[fallthrough]];
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!takesDrags(e)) {
          e->ignore();
          return true;
        }
        askOver(e->position(), e->mimeData());
        if (refusedAt(e->position())) {
          e->ignore();
        } else {
          e->setDropAction(Qt::CopyAction);
          e->accept();
        }
        return true;
      }
      case QEvent::DragLeave:
        endDrag();
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!takesDrags(e) || refusedAt(e->position())) {
          e->ignore();
          endDrag();
          return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // The items are read now: the drag's data goes with the event.
        judgeDrop(e->position(), describeItems(e->mimeData(), false),
                  describeItems(e->mimeData(), true));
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

  static QCborMap eventArguments(QPointF at, QCborArray items) {
    return QCborMap{{QLatin1String(ch::args::kX), at.x()},
                    {QLatin1String(ch::args::kY), at.y()},
                    {QLatin1String(ev::kItems), std::move(items)}};
  }

  void send(const char* method, QPointF at, QCborArray items = {},
            platform_engine::ReplyCallback onReply = {}) {
    platform_engine::Messenger::instance().invokeMethod(
        ch::kDragAndDropEvents, method, eventArguments(at, std::move(items)), std::move(onReply));
  }

  // The application said "none" for this very point.
  bool refusedAt(QPointF at) const { return answered && answeredAt == at && !answeredCopy; }

  // Every move asks; only the answer to the newest question moves the
  // target, older ones are already out of date.
  void askOver(QPointF at, const QMimeData* mime) {
    const int question = ++questions;
    const int thisDrag = drag;
    QPointer<DragAndDropPlugin> self(this);
    send(ev::kOver, at, describeItems(mime, false),
         [self, question, thisDrag, at](const platform_engine::MethodResult& r) {
           if (!self || thisDrag != self->drag || question != self->questions) return;
           const bool copy = r.isSuccess() && r.value().toString() == QLatin1String(ev::kCopy);
           self->answered = true;
           self->answeredAt = at;
           self->answeredCopy = copy;
           self->setTarget(copy, at);
         });
  }

  void setTarget(bool on, QPointF at) {
    if (on == target) return;
    target = on;
    send(on ? ev::kEnter : ev::kLeave, at);
  }

  // Asks at the point where the drop landed; taken there, the application
  // is made the target (when it was not yet), gets the items, then "leave".
  // The drag ends here: answers to its moves still on their way are dropped.
  void judgeDrop(QPointF at, QCborArray over, QCborArray items) {
    const bool wasTarget = target;
    target = false;
    answered = false;
    ++drag;
    auto leave = [at] {
      platform_engine::Messenger::instance().invokeMethod(ch::kDragAndDropEvents, ev::kLeave,
                                                          eventArguments(at, {}));
    };
    send(ev::kOver, at, std::move(over),
         [wasTarget, at, items, leave](const platform_engine::MethodResult& r) {
           const bool copy = r.isSuccess() && r.value().toString() == QLatin1String(ev::kCopy);
           auto& messenger = platform_engine::Messenger::instance();
           if (!copy) {
             if (wasTarget) leave();
             return;
           }
           if (!wasTarget) {
             messenger.invokeMethod(ch::kDragAndDropEvents, ev::kEnter, eventArguments(at, {}));
           }
           messenger.invokeMethod(ch::kDragAndDropEvents, ev::kDrop, eventArguments(at, items),
                                  [leave](const platform_engine::MethodResult&) { leave(); });
         });
  }

  void endDrag() {
    if (target) send(ev::kLeave, {});
    target = false;
    answered = false;
    ++drag;
  }

  int drag = 0;         // numbers drags so late answers of an old one are dropped
  int questions = 0;    // numbers "over" questions; only the newest answer counts
  bool target = false;  // the application was told "enter"
  // The newest answer and the point it was given for.
  bool answered = false;
  QPointF answeredAt;
  bool answeredCopy = false;
};

}  // namespace

void registerDragAndDrop(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  new DragAndDropPlugin(std::move(registrar));
}

}  // namespace platform_plugins
