#include "pkg_core_ui/rv_drag_and_drop.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QLabel>

#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "platform_engine/view_controller.h"
#include "rv_log_capture.h"

namespace pkg_core_ui {
namespace {

namespace ch = platform_engine::channels;
namespace ev = ch::drag_and_drop_events;
using platform_engine::Messenger;
using platform_engine::MethodResult;

QCborMap fileItem(const QString& uri) {
  return QCborMap{{ev::kFormats, QCborArray{"text/uri-list"}}, {ev::kUri, uri}};
}

QCborMap contentItem(const QString& mime, QCborValue content) {
  return QCborMap{{ev::kFormats, QCborArray{mime}}, {ev::kData, QCborMap{{mime, content}}}};
}

const QCborMap kText{{ev::kFormats, QCborArray{"text/plain"}}};

// The engine's view holding a form with a drop area; the facility's events
// arrive on the event channel as the drag-and-drop plug-in sends them.
class DragAndDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(400, 300);
    auto* root = new QWidget;
    area = new RVDragAndDrop(
        new QLabel("Drop PDF files here"),
        [this](std::vector<RVPlatformFile> files) { delivered.push_back(std::move(files)); },
        [this] { events.push_back("entered"); }, [this] { events.push_back("exited"); }, false,
        root);
    area->setOnDragSkipped([this](std::vector<RVDropSkipped> items) {
      for (const RVDropSkipped& item : items) {
        skipped.push_back(item.text());
        skippedKinds.push_back(item.kind);
      }
    });
    area->setGeometry(100, 100, 200, 100);
    view.setRootView(root);
    view.show();
    QCoreApplication::processEvents();
  }

  MethodResult send(const char* method, QCborArray items = {}, QPoint at = {150, 150}) {
    return platform_engine::testing::callAndWait(
        ch::kDragAndDropEvents, method,
        QCborMap{{ch::args::kX, at.x()}, {ch::args::kY, at.y()}, {ev::kItems, items}});
  }
  bool dragOver() const { return area->controller().model()->dragOver(); }

  platform_engine::ViewController view;
  RVDragAndDrop* area = nullptr;
  std::vector<std::string> events;
  std::vector<std::vector<RVPlatformFile>> delivered;
  std::vector<QString> skipped;
  std::vector<RVDropSkipKind> skippedKinds;
};

TEST_F(DragAndDropTest, EnterHoverLeave) {
  const QCborArray files{fileItem("file:///tmp/a.pdf")};
  EXPECT_EQ(send(ev::kOver, files).value().toString(), ev::kCopy);
  EXPECT_TRUE(events.empty());
  send(ev::kEnter);
  EXPECT_TRUE(dragOver());
  EXPECT_EQ(send(ev::kOver, files).value().toString(), ev::kCopy);
  send(ev::kLeave);
  EXPECT_FALSE(dragOver());
  EXPECT_EQ(events, (std::vector<std::string>{"entered", "exited"}));
  EXPECT_TRUE(delivered.empty());
}

TEST_F(DragAndDropTest, RefusesWhatItCannotTake) {
  const std::pair<QCborArray, QPoint> cases[] = {
      {{kText}, {150, 150}},                        // plain text
      {{fileItem("file:///tmp/a.pdf")}, {20, 20}},  // outside the area
      {{}, {150, 150}},                             // nothing
      // Links that would deliver nothing: web, network share, file on another host.
      {{fileItem("https://example.com/a.pdf")}, {150, 150}},
      {{fileItem("smb://server/share/a.pdf")}, {150, 150}},
      {{fileItem("file://server/share/a.pdf"), kText}, {150, 150}},
  };
  for (const auto& [items, at] : cases) {
    EXPECT_EQ(send(ev::kOver, items, at).value().toString(), ev::kNone);
  }
  EXPECT_EQ(
      send(ev::kOver, {contentItem("application/pdf", QByteArray("%PDF"))}).value().toString(),
      ev::kCopy);
}

TEST_F(DragAndDropTest, MovingOffTheAreaLeavesIt) {
  const QCborArray files{fileItem("file:///tmp/a.pdf")};
  send(ev::kOver, files);
  send(ev::kEnter);
  EXPECT_EQ(send(ev::kOver, files, {20, 20}).value().toString(), ev::kNone);
  EXPECT_EQ(events, (std::vector<std::string>{"entered", "exited"}));
  send(ev::kLeave);  // the facility's own leave changes nothing more
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(DragAndDropTest, DropDeliversAfterTheDropEventHasReturned) {
  RVLogCapture log;
  const QCborArray files{fileItem("file:///home/me/a.pdf"), fileItem("file:///home/me/b%20c.pdf")};
  send(ev::kOver, files);
  send(ev::kEnter);

  bool answered = false;
  Messenger::instance().invokeMethod(
      ch::kDragAndDropEvents, ev::kDrop,
      QCborMap{{ch::args::kX, 150}, {ch::args::kY, 150}, {ev::kItems, files}},
      [&](const MethodResult& r) { answered = r.isSuccess() && r.value().toBool(); });
  QCoreApplication::processEvents();  // the drop event runs
  EXPECT_FALSE(dragOver());
  EXPECT_EQ(log.messages("RVDragAndDrop", pkg_core::Level::INFO),
            std::vector<std::string>{"Dropped 2 file(s): a.pdf, b c.pdf"});
  EXPECT_TRUE(delivered.empty());
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return answered && !delivered.empty(); }));
  send(ev::kLeave);

  ASSERT_EQ(delivered.size(), 1u);
  ASSERT_EQ(delivered[0].size(), 2u);
  EXPECT_EQ(delivered[0][0].path, std::optional<QString>("/home/me/a.pdf"));
  EXPECT_EQ(delivered[0][1].path, std::optional<QString>("/home/me/b c.pdf"));
  EXPECT_EQ(delivered[0][1].name, "b c.pdf");
  EXPECT_EQ(delivered[0][1].size, 0);
  EXPECT_EQ(delivered[0][1].bytes, nullptr);
  EXPECT_EQ(delivered[0][1].readStream, nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"entered", "exited"}));
}

TEST_F(DragAndDropTest, UnreadableItemIsSkippedAndTheRestDelivered) {
  RVLogCapture log;
  const QCborArray items{
      fileItem("file://server/share/x.pdf"),                   // a host: no local path
      fileItem("file:///"),                                    // the root: empty name
      contentItem("application/pdf", QCborValue(7)),           // content that is no bytes
      contentItem("application/pdf", QByteArray("%PDF-1.7")),  // a promised file without name
      kText,                                                   // nothing to read
      fileItem("https://me:secret@example.com/a.pdf"),         // a web link, shown without password
      QCborMap{{ev::kFormats, QCborArray{"application/pdf"}}},  // offered, but never delivered
  };
  send(ev::kOver, items);
  send(ev::kEnter);
  EXPECT_TRUE(send(ev::kDrop, items).value().toBool());
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return !delivered.empty(); }));

  ASSERT_EQ(delivered[0].size(), 2u);
  EXPECT_EQ(delivered[0][0].path, std::optional<QString>("/"));
  EXPECT_EQ(delivered[0][0].name, "");
  const RVPlatformFile& content = delivered[0][1];
  EXPECT_EQ(content.path, std::nullopt);
  EXPECT_EQ(content.name, "");
  EXPECT_EQ(content.size, 8);
  ASSERT_NE(content.bytes, nullptr);
  EXPECT_EQ(*content.bytes, "%PDF-1.7");
  EXPECT_EQ(content.readStream->readAll(), "%PDF-1.7");

  // The owner hears of every item left out, in drop order, with the reason.
  EXPECT_EQ(skipped, (std::vector<QString>{
                         "file://server/share/x.pdf: not a local file",
                         "application/pdf: its content could not be read",
                         "text/plain: not a file",
                         "https://me@example.com/a.pdf: not a local file",
                         "application/pdf: its content was not delivered",
                     }));
  // Each with its kind, for an owner that words it in its own language.
  EXPECT_EQ(skippedKinds, (std::vector<RVDropSkipKind>{
                              RVDropSkipKind::notLocalFile,
                              RVDropSkipKind::contentUnreadable,
                              RVDropSkipKind::notAFile,
                              RVDropSkipKind::notLocalFile,
                              RVDropSkipKind::contentNotDelivered,
                          }));
  const auto warnings = log.messages("RVDragAndDrop", pkg_core::Level::WARNING);
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_EQ(warnings[0], "Skipped dropped item 1: file://server/share/x.pdf: not a local file");
  EXPECT_EQ(warnings[1], "Skipped dropped item 3: application/pdf: its content could not be read");
  EXPECT_EQ(log.messages("RVDragAndDrop", pkg_core::Level::INFO),
            std::vector<std::string>{"Dropped 2 file(s): , "});
}

TEST_F(DragAndDropTest, DropOfNothingReadableDeliversAnEmptyList) {
  RVLogCapture log;
  EXPECT_TRUE(send(ev::kDrop, {kText}).value().toBool());
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return !delivered.empty(); }));
  EXPECT_TRUE(delivered[0].empty());
  EXPECT_EQ(log.messages("RVDragAndDrop", pkg_core::Level::INFO),
            std::vector<std::string>{"Dropped 0 file(s): "});
}

TEST_F(DragAndDropTest, OwnerMayDeleteTheAreaFromItsCallbacks) {
  QWidget* root = area->parentWidget();
  const QCborArray items{fileItem("file:///tmp/a.pdf"), fileItem("https://example.com/b.pdf")};
  // Each callback deletes its area when its turn has come, then reads its own
  // captures, which must still be there.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"entered", {"entered"}},
      {"skipped", {"entered", "skipped"}},
      {"done", {"entered", "skipped", "done"}},
      {"exited", {"entered", "skipped", "done", "exited"}},
  };
  for (const auto& [which, expected] : cases) {
    SCOPED_TRACE(which);
    delete area;
    std::vector<std::string> seen;
    auto step = [this, &seen, which = which](const std::string& name) {
      if (name == which) {
        delete area;
        area = nullptr;
      }
      seen.push_back(name);
    };
    area = new RVDragAndDrop(
        new QLabel("here"), [step](std::vector<RVPlatformFile>) { step("done"); },
        [step] { step("entered"); }, [step] { step("exited"); }, false, root);
    area->setOnDragSkipped([step](std::vector<RVDropSkipped>) { step("skipped"); });
    area->setGeometry(100, 100, 200, 100);
    area->show();
    QCoreApplication::processEvents();

    send(ev::kOver, items);
    send(ev::kEnter);
    send(ev::kDrop, items);
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    send(ev::kLeave);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(area, nullptr);
    EXPECT_FALSE(Messenger::instance().hasHandler(ch::kDragAndDropEvents));
  }
}

TEST_F(DragAndDropTest, DisabledAreaRefusesEveryDrag) {
  area->setDropDisabled(true);
  const QCborArray files{fileItem("file:///tmp/a.pdf")};
  EXPECT_EQ(send(ev::kOver, files).value().toString(), ev::kNone);
  EXPECT_FALSE(send(ev::kDrop, files).value().toBool());
  QCoreApplication::processEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(delivered.empty());

  area->setDropDisabled(false);  // takes effect at the next hover
  EXPECT_EQ(send(ev::kOver, files).value().toString(), ev::kCopy);
}

TEST_F(DragAndDropTest, GoneAreaNoLongerAnswers) {
  EXPECT_TRUE(Messenger::instance().hasHandler(ch::kDragAndDropEvents));
  delete area;
  EXPECT_FALSE(Messenger::instance().hasHandler(ch::kDragAndDropEvents));
  EXPECT_TRUE(send(ev::kOver, {fileItem("file:///tmp/a.pdf")}).isNotImplemented());
}

}  // namespace
}  // namespace pkg_core_ui

namespace pkg_core_ui {
namespace {

TEST(DropTargetsTest, NestedAreaTakesItsOwnDrops) {
  platform_engine::ViewController view;
  view.resize(400, 300);
  auto* root = new QWidget;
  std::vector<std::string> events;
  auto area = [&](const std::string& name, QWidget* child) {
    return new RVDragAndDrop(
        child, {}, [&events, name] { events.push_back(name + " entered"); },
        [&events, name] { events.push_back(name + " exited"); }, false);
  };
  auto* content = new QWidget;
  RVDragAndDrop* inner = area("inner", new QLabel("inner"));
  inner->setParent(content);
  inner->setGeometry(50, 50, 100, 50);
  RVDragAndDrop* outer = area("outer", content);
  outer->setParent(root);
  outer->setGeometry(0, 0, 400, 300);
  view.setRootView(root);
  view.show();
  QCoreApplication::processEvents();

  auto send = [](const char* method, QPoint at) {
    return platform_engine::testing::callAndWait(
        ch::kDragAndDropEvents, method,
        QCborMap{{ch::args::kX, at.x()},
                 {ch::args::kY, at.y()},
                 {ev::kItems, QCborArray{fileItem("file:///tmp/a.pdf")}}});
  };
  send(ev::kOver, {300, 250});
  send(ev::kEnter, {300, 250});
  send(ev::kOver, {75, 75});  // onto the inner area
  send(ev::kLeave, {75, 75});
  EXPECT_EQ(events, (std::vector<std::string>{"outer entered", "outer exited", "inner entered",
                                              "inner exited"}));
}

}  // namespace
}  // namespace pkg_core_ui

namespace pkg_core_ui {
namespace {

TEST(DropTargetsTest, LeaveCallbackMayDeleteTheNextArea) {
  platform_engine::ViewController view;
  view.resize(400, 300);
  auto* root = new QWidget;
  std::vector<std::string> events;
  RVDragAndDrop* right = nullptr;
  auto* left = new RVDragAndDrop(
      new QLabel("left"), {}, [&] { events.push_back("left entered"); },
      [&] {
        events.push_back("left exited");
        delete right;  // the owner rebuilds its form while the pointer moves on
        right = nullptr;
      },
      false, root);
  right = new RVDragAndDrop(
      new QLabel("right"), {}, [&] { events.push_back("right entered"); },
      [&] { events.push_back("right exited"); }, false, root);
  left->setGeometry(0, 0, 200, 300);
  right->setGeometry(200, 0, 200, 300);
  view.setRootView(root);
  view.show();
  QCoreApplication::processEvents();

  auto send = [](const char* method, QPoint at) {
    return platform_engine::testing::callAndWait(
        ch::kDragAndDropEvents, method,
        QCborMap{{ch::args::kX, at.x()},
                 {ch::args::kY, at.y()},
                 {ev::kItems, QCborArray{fileItem("file:///tmp/a.pdf")}}});
  };
  send(ev::kOver, {100, 150});
  send(ev::kEnter, {100, 150});
  send(ev::kOver, {300, 150});  // onto the right area, which the left one deletes on leave
  send(ev::kLeave, {300, 150});
  EXPECT_EQ(right, nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"left entered", "left exited"}));
}

}  // namespace
}  // namespace pkg_core_ui
