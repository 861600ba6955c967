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

  bool enter(QPoint at = QPoint(10, 10)) {
    QDragEnterEvent e(at, Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
  bool move(QPoint at = QPoint(20, 20)) {
    QDragMoveEvent e(at, Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
  bool drop(QPoint at = QPoint(20, 20)) {
    QDropEvent e(at, Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
  // The application's answers come later; this lets them in.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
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
  const QMimeData* dragged = &mime;  // what the drag carries
  FakeChannel events{QLatin1String(ch::kDragAndDropEvents)};
};

TEST_F(DragAndDrop, AcceptedDragEntersDropsThePathsAndLeaves) {
  events.answer(ev::kOver, QCborValue(QLatin1String(ev::kCopy)));
  events.answer(ev::kEnter, QCborValue());
  events.answer(ev::kDrop, QCborValue(true));
  events.answer(ev::kLeave, QCborValue());
  EXPECT_TRUE(view.acceptDrops());

  EXPECT_TRUE(enter());
  EXPECT_TRUE(move());
  EXPECT_TRUE(methods().contains(QLatin1String(ev::kEnter)));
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
  events.answer(ev::kLeave, QCborValue());
  // The view follows the drag (Qt sends it the moves only then), and each
  // point is refused at once, the first one too: the source never shows
  // "copy" where nothing would be taken.
  EXPECT_TRUE(enter());
  EXPECT_FALSE(move(QPoint(10, 10)));
  EXPECT_FALSE(move(QPoint(30, 30)));
  EXPECT_FALSE(drop(QPoint(30, 30)));
  settle();
  EXPECT_EQ(events.callsOf(ev::kOver).size(), 3u);  // each move and the drop
  EXPECT_TRUE(events.callsOf(ev::kEnter).empty());
  EXPECT_TRUE(events.callsOf(ev::kDrop).empty());
  EXPECT_TRUE(events.callsOf(ev::kLeave).empty());
}

// The application takes drops only right of x = 100, as a drop area would.
// Every move and the drop are answered for their own point, so the source
// is told "copy" exactly where a drop would be taken, and a drop lands where
// it is released, however quick the hand.
TEST_F(DragAndDrop, EachMoveAndTheDropAreAnsweredForTheirOwnPoint) {
  bool takes = true;  // what the application answers to the drop itself
  events.handle(ev::kOver, [](const MethodCall& call, Reply reply) {
    const bool inside = call.argument(ch::args::kX).toDouble() >= 100;
    reply.success(QLatin1String(inside ? ev::kCopy : ev::kNone));
  });
  events.handle(ev::kDrop, [&](const MethodCall&, Reply reply) { reply.success(takes); });
  events.answer(ev::kEnter, QCborValue());
  events.answer(ev::kLeave, QCborValue());
  struct Case {
    const char* name;
    std::vector<QPoint> moves;  // after entering at (10, 10)
    QPoint dropAt;
    bool takes;    // the application takes the items handed to it
    bool dropped;  // the items were handed over
  };
  const std::vector<Case> cases = {
      {"entered by the last move", {{50, 20}, {150, 20}}, {150, 20}, true, true},
      {"left by the last move", {{150, 20}, {50, 20}}, {50, 20}, true, false},
      {"released beside the last move", {{150, 20}}, {50, 20}, true, false},
      {"handed over and not taken", {{150, 20}}, {150, 20}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    takes = c.takes;
    const std::size_t dropsBefore = events.callsOf(ev::kDrop).size();
    EXPECT_TRUE(enter());
    for (const QPoint& at : c.moves) EXPECT_EQ(move(at), at.x() >= 100) << at.x();
    EXPECT_EQ(drop(c.dropAt), c.dropped && c.takes);
    const auto drops = events.callsOf(ev::kDrop);
    ASSERT_EQ(drops.size(), dropsBefore + (c.dropped ? 1 : 0));
    if (c.dropped) {
      EXPECT_EQ(drops.back().argument(ch::args::kX).toDouble(), c.dropAt.x());
      EXPECT_EQ(drops.back().argument(ev::kItems).toArray().size(), 3);
    }
    // Every "enter" has its "leave": the area does not stay lit.
    EXPECT_EQ(events.callsOf(ev::kEnter).size(), events.callsOf(ev::kLeave).size());
    const QStringList seen = methods();
    if (c.dropped) {
      EXPECT_LT(seen.lastIndexOf(QString::fromLatin1(ev::kEnter)),
                seen.lastIndexOf(QString::fromLatin1(ev::kDrop)));
      EXPECT_EQ(seen.last(), QString::fromLatin1(ev::kLeave));
    }
  }
}

// An application that answers only later has not said "copy" when the
// source must be told: the move and the drop are refused.
TEST_F(DragAndDrop, AnAnswerThatComesLaterIsNoYes) {
  std::vector<Reply> later;
  events.handle(ev::kOver, [&](const MethodCall&, Reply reply) { later.push_back(reply); });
  EXPECT_TRUE(enter());
  EXPECT_FALSE(move(QPoint(150, 20)));
  EXPECT_FALSE(drop(QPoint(150, 20)));
  for (const Reply& reply : later) reply.success(QLatin1String(ev::kCopy));
  settle();
  EXPECT_TRUE(events.callsOf(ev::kEnter).empty());
  EXPECT_TRUE(events.callsOf(ev::kDrop).empty());
}

// A source such as a file manager offering thousands of files: it delivers
// its list of addresses once and answers any later read with nothing.
class ListOnce : public QMimeData {
 public:
  explicit ListOnce(int files) {
    for (int i = 0; i < files; ++i) {
      list << QUrl::fromLocalFile(QStringLiteral("/in/folder %1/flyer-%2.pdf").arg(i / 100).arg(i));
    }
  }
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }
  QList<QUrl> list;
  mutable int reads = 0;

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    if (format != QLatin1String("text/uri-list") || reads++ > 0) return {};
    QVariantList urls;
    for (const QUrl& url : list) urls << url;
    return urls;
  }
};

// The list is read once per drag, however many moves come before the drop,
// and the drop hands on every file of it, in order.
TEST_F(DragAndDrop, ADragOfThousandsOfFilesIsReadOnceAndDroppedWhole) {
  events.answer(ev::kOver, QCborValue(QLatin1String(ev::kCopy)));
  events.answer(ev::kEnter, QCborValue());
  events.answer(ev::kDrop, QCborValue(true));
  events.answer(ev::kLeave, QCborValue());
  for (const int files : {1, 3000}) {
    SCOPED_TRACE(files);
    ListOnce source(files);
    dragged = &source;
    const std::size_t dropsBefore = events.callsOf(ev::kDrop).size();
    EXPECT_TRUE(enter({10, 10}));
    for (int x = 10; x < 60; x += 10) EXPECT_TRUE(move({x, 20}));
    EXPECT_TRUE(drop({60, 20}));
    EXPECT_EQ(source.reads, 1);
    const auto drops = events.callsOf(ev::kDrop);
    ASSERT_EQ(drops.size(), dropsBefore + 1);
    const QCborArray items = drops.back().argument(ev::kItems).toArray();
    ASSERT_EQ(items.size(), files);
    for (int i : {0, files / 2, files - 1}) {
      EXPECT_EQ(items[i].toMap().value(QLatin1String(ch::args::kPath)).toString(),
                source.list[i].toLocalFile());
    }
    // What the application was asked about at the drop is what it got.
    EXPECT_EQ(events.callsOf(ev::kOver).back().argument(ev::kItems).toArray(), items);
  }
}

TEST_F(DragAndDrop, LeavingTheViewEndsTheTarget) {
  events.answer(ev::kOver, QCborValue(QLatin1String(ev::kCopy)));
  events.answer(ev::kEnter, QCborValue());
  events.answer(ev::kLeave, QCborValue());
  enter();
  move();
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
