#include <platform_engine/channels.h>
#include <platform_engine/testing.h>
#include <platform_engine/view_controller.h>
#include <platform_plugins/plugins.h>

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

namespace platform_plugins {
namespace {

namespace ch = platform_engine::channels;
namespace ev = ch::drag_and_drop_events;
using platform_engine::MethodCall;
using platform_engine::Reply;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;

// Plays a drag over the view as the desktop would deliver it.
class DragAndDrop : public ::testing::Test {
 protected:
  DragAndDrop() {
    view.resize(400, 300);
    registerDragAndDrop(view.registrarForPlugin(kDragAndDropPlugin));
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/in/a.pdf")),
                  QUrl::fromLocalFile(QStringLiteral("/in/b c.pdf")),
                  QUrl(QStringLiteral("file://server/share/x.pdf"))});
  }

  bool enter() {
    QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
  bool move() {
    QDragMoveEvent e(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
  bool drop() {
    QDropEvent e(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
  void leave() {
    QDragLeaveEvent e;
    QCoreApplication::sendEvent(&view, &e);
  }

  QStringList methods() const {
    QStringList list;
    for (const MethodCall& c : events.calls()) list << c.method;
    return list;
  }

  platform_engine::ViewController view;
  QMimeData mime;
  FakeChannel events{QLatin1String(ch::kDragAndDropEvents)};
};

TEST_F(DragAndDrop, AcceptedDragEntersDropsThePathsAndLeaves) {
  events.answer(ev::kOver, QCborValue(QLatin1String(ev::kCopy)));
  events.answer(ev::kEnter, QCborValue());
  events.answer(ev::kDrop, QCborValue());
  events.answer(ev::kLeave, QCborValue());
  EXPECT_TRUE(view.acceptDrops());

  EXPECT_TRUE(enter());
  ASSERT_TRUE(waitUntil([&] { return methods().contains(QLatin1String(ev::kEnter)); }));
  EXPECT_TRUE(move());
  EXPECT_TRUE(drop());
  ASSERT_TRUE(waitUntil([&] { return methods().contains(QLatin1String(ev::kLeave)); }));

  QStringList seen = methods();
  seen.removeAll(QLatin1String(ev::kOver));
  EXPECT_EQ(seen, (QStringList{QLatin1String(ev::kEnter), QLatin1String(ev::kDrop),
                               QLatin1String(ev::kLeave)}));
  MethodCall dropped = events.callsOf(ev::kDrop).at(0);
  EXPECT_EQ(dropped.argument(ch::args::kX).toDouble(), 20.0);
  QCborArray items = dropped.argument(ev::kItems).toArray();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].toMap().value(QLatin1String(ch::args::kPath)).toString(),
            QStringLiteral("/in/a.pdf"));
  EXPECT_EQ(items[1].toMap().value(QLatin1String(ch::args::kPath)).toString(),
            QStringLiteral("/in/b c.pdf"));
  EXPECT_EQ(items[1].toMap().value(QLatin1String(ev::kUri)).toString(),
            QStringLiteral("file:///in/b%20c.pdf"));
  // A file address on another host has no local path.
  EXPECT_FALSE(items[2].toMap().contains(QLatin1String(ch::args::kPath)));
}

TEST_F(DragAndDrop, RefusedDragNeverEntersNorDrops) {
  events.answer(ev::kOver, QCborValue(QLatin1String(ev::kNone)));
  enter();
  ASSERT_TRUE(waitUntil([&] { return !events.callsOf(ev::kOver).empty(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(move());
  EXPECT_FALSE(drop());
  leave();
  QCoreApplication::processEvents();
  EXPECT_TRUE(events.callsOf(ev::kEnter).empty());
  EXPECT_TRUE(events.callsOf(ev::kDrop).empty());
  EXPECT_TRUE(events.callsOf(ev::kLeave).empty());
}

TEST_F(DragAndDrop, LeavingTheViewEndsTheTarget) {
  events.answer(ev::kOver, QCborValue(QLatin1String(ev::kCopy)));
  events.answer(ev::kEnter, QCborValue());
  events.answer(ev::kLeave, QCborValue());
  enter();
  ASSERT_TRUE(waitUntil([&] { return !events.callsOf(ev::kEnter).empty(); }));
  leave();
  ASSERT_TRUE(waitUntil([&] { return !events.callsOf(ev::kLeave).empty(); }));
  EXPECT_TRUE(events.callsOf(ev::kDrop).empty());
}

TEST_F(DragAndDrop, WithoutAnApplicationListenerNothingIsAccepted) {
  platform_engine::ScopedChannelHandler nobody(QLatin1String(ch::kDragAndDropEvents), {});
  enter();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(move());
  EXPECT_FALSE(drop());
}

}  // namespace
}  // namespace platform_plugins
