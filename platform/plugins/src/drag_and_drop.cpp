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
// takes them. Qt wants the answer at once, the application answers later:
// a drag is refused until the application's answer to "over" arrives.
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
        auto* e = static_cast<QDragEnterEvent*>(event);
        ++drag;
        accepted = false;
        target = false;
        if (!copyAllowed(e)) {
          e->ignore();
          return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        askOver(e->position(), e->mimeData());
        return true;
      }
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!copyAllowed(e)) {
          e->ignore();
          return true;
        }
        askOver(e->position(), e->mimeData());
        if (accepted) {
          e->setDropAction(Qt::CopyAction);
          e->accept();
        } else {
          e->ignore();
        }
        return true;
      }
      case QEvent::DragLeave:
        endDrag();
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!accepted || !target || !copyAllowed(e)) {
          e->ignore();
          endDrag();
          return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // The drag ends with "leave" once the application has taken the drop.
        target = false;
        QPointer<DragAndDropPlugin> self(this);
        QPointF at = e->position();
        send(ev::kDrop, at, describeItems(e->mimeData(), true),
             [self, at](const platform_engine::MethodResult&) {
               if (self) self->send(ev::kLeave, at);
             });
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

  // One question at a time; moves in between are answered from the last
  // answer.
  void askOver(QPointF at, const QMimeData* mime) {
    if (asking) return;
    asking = true;
    QPointer<DragAndDropPlugin> self(this);
    int thisDrag = drag;
    send(ev::kOver, at, describeItems(mime, false),
         [self, thisDrag, at](const platform_engine::MethodResult& r) {
           if (!self) return;
           self->asking = false;
           if (thisDrag != self->drag || !self->inDrag) return;
           bool copy = r.isSuccess() && r.value().toString() == QLatin1String(ev::kCopy);
           self->accepted = copy;
           if (copy && !self->target) {
             self->target = true;
             self->send(ev::kEnter, at);
           } else if (!copy && self->target) {
             self->target = false;
             self->send(ev::kLeave, at);
           }
         });
    inDrag = true;
  }

  void endDrag() {
    if (target) send(ev::kLeave, {});
    target = false;
    accepted = false;
    inDrag = false;
    ++drag;
  }

  int drag = 0;           // numbers drags so late answers of an old one are dropped
  bool inDrag = false;    // a drag is over the view
  bool asking = false;    // an "over" question is on its way
  bool accepted = false;  // the application's last answer was "copy"
  bool target = false;    // the application was told "enter"
};

}  // namespace

void registerDragAndDrop(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  new DragAndDropPlugin(std::move(registrar));
}

}  // namespace platform_plugins
