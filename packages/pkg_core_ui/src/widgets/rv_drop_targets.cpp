#include "widgets/rv_drop_targets.h"

#include <QCborArray>
#include <QCborMap>
#include <algorithm>

#include "platform_engine/channels.h"
#include "platform_engine/view_controller.h"

namespace pkg_core_ui {

namespace events = platform_engine::channels::drag_and_drop_events;

RVDropTargets& RVDropTargets::instance() {
  static RVDropTargets targets;
  return targets;
}

void RVDropTargets::add(RVDropRegion* region) {
  auto& self = instance();
  self.regions_.push_back(region);
  if (self.token_ == 0) {
    self.token_ = platform_engine::Messenger::instance().setHandler(
        platform_engine::channels::kDragAndDropEvents,
        [&self](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
          self.handle(call, std::move(reply));
        });
  }
}

void RVDropTargets::remove(RVDropRegion* region) {
  auto& self = instance();
  std::erase(self.regions_, region);
  if (self.target_ == region) self.target_ = nullptr;
  if (self.candidate_ == region) self.candidate_ = nullptr;
  if (self.regions_.empty() && self.token_ != 0) {
    platform_engine::Messenger::instance().removeHandler(
        platform_engine::channels::kDragAndDropEvents, self.token_);
    self.token_ = 0;
    self.entered_ = false;
  }
}

std::vector<RVDropItem> RVDropTargets::parseItems(const QCborValue& items) {
  std::vector<RVDropItem> parsed;
  for (const QCborValue& value : items.toArray()) {
    const QCborMap map = value.toMap();
    RVDropItem item;
    for (const QCborValue& format : map.value(QString(events::kFormats)).toArray()) {
      item.formats << format.toString();
    }
    const QCborValue uri = map.value(QString(events::kUri));
    if (uri.isString()) item.uri = uri.toString();
    const QCborMap data = map.value(QString(events::kData)).toMap();
    for (auto it = data.begin(); it != data.end(); ++it) {
      // Content that is not bytes is kept as unreadable; reading the item then fails.
      std::optional<QByteArray> bytes;
      if (it.value().isByteArray()) bytes = it.value().toByteArray();
      item.data[it.key().toString()] = std::move(bytes);
    }
    const QCborValue name = map.value(QStringLiteral("name"));
    if (name.isString()) item.suggestedName = name.toString();
    parsed.push_back(std::move(item));
  }
  return parsed;
}

RVDropRegion* RVDropTargets::regionAt(QPoint point) const {
  // The region whose area is the nearest ancestor of the widget under the
  // point wins, so an area nested in another one takes its own drops.
  RVDropRegion* best = nullptr;
  int bestDepth = 0;
  for (RVDropRegion* region : regions_) {
    QWidget* area = region->hitArea();
    if (!area || !area->isVisible()) continue;
    // Positions are in the engine view's coordinates.
    QWidget* root = area->window();
    for (QWidget* w = area; w; w = w->parentWidget()) {
      if (qobject_cast<platform_engine::ViewController*>(w)) {
        root = w;
        break;
      }
    }
    if (!root->rect().contains(point)) continue;
    QWidget* hit = root->childAt(point);
    int depth = 0;
    for (QWidget* w = hit ? hit : root; w && w != area; w = w->parentWidget()) ++depth;
    if (hit != area && !area->isAncestorOf(hit)) continue;
    if (!best || depth < bestDepth) {
      best = region;
      bestDepth = depth;
    }
  }
  return best;
}

void RVDropTargets::setTarget(RVDropRegion* region) {
  if (target_ == region) return;
  if (target_) {
    std::exchange(target_, nullptr)->leave();
    // The owner may have deleted the next region from inside its leave callback.
    if (std::find(regions_.begin(), regions_.end(), region) == regions_.end()) region = nullptr;
  }
  target_ = region;
  if (target_) target_->enter();
}

void RVDropTargets::handle(const platform_engine::MethodCall& call, platform_engine::Reply reply) {
  const QPoint point =
      QPointF(call.argument(QString(platform_engine::channels::args::kX)).toDouble(),
              call.argument(QString(platform_engine::channels::args::kY)).toDouble())
          .toPoint();
  const QString& method = call.method;
  if (method == QLatin1String(events::kOver)) {
    RVDropRegion* region = regionAt(point);
    const bool copy = region && region->over(parseItems(call.argument(QString(events::kItems))));
    candidate_ = copy ? region : nullptr;
    // Moving from one region to another while the facility keeps us as its target.
    if (entered_) setTarget(candidate_);
    reply.success(QString::fromLatin1(copy ? events::kCopy : events::kNone));
  } else if (method == QLatin1String(events::kEnter)) {
    entered_ = true;
    setTarget(candidate_);
    reply.success();
  } else if (method == QLatin1String(events::kLeave)) {
    entered_ = false;
    candidate_ = nullptr;
    setTarget(nullptr);
    reply.success();
  } else if (method == QLatin1String(events::kDrop)) {
    RVDropRegion* region = target_ ? target_ : regionAt(point);
    const bool taken = region && region->drop(parseItems(call.argument(QString(events::kItems))));
    reply.success(taken);
  } else {
    reply.notImplemented();
  }
}

}  // namespace pkg_core_ui
