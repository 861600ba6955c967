// The drop area behind the real drag-and-drop plug-in, driven by Qt's own
// drag events on the engine's view, as the desktop delivers them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>

#include "pkg_core_ui/rv_drag_and_drop.h"
#include "platform_engine/testing.h"
#include "platform_engine/view_controller.h"
#include "platform_plugins/plugins.h"

namespace pkg_core_ui {
namespace {

using platform_engine::testing::waitUntil;

class DropAreaWithPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(400, 300);
    platform_plugins::registerDragAndDrop(
        view.registrarForPlugin(platform_plugins::kDragAndDropPlugin));
    auto* root = new QWidget;
    area = new RVDragAndDrop(
        new QLabel("Drop PDF files here"),
        [this](std::vector<RVPlatformFile> files) { delivered.push_back(std::move(files)); },
        [this] { events.push_back("entered"); }, [this] { events.push_back("exited"); }, false,
        root);
    area->setOnDragSkipped([this](std::vector<RVDropSkipped> items) {
      for (const RVDropSkipped& item : items) skipped.push_back(item.text());
    });
    area->setGeometry(100, 100, 200, 100);
    view.setRootView(root);
    view.show();
    QCoreApplication::processEvents();
    mime.setUrls({QUrl::fromLocalFile("/in/a.pdf"), QUrl("file://server/share/x.pdf"),
                  QUrl::fromLocalFile("/in/b c.pdf")});
  }

  template <class Event>
  bool deliver(QPoint at, Qt::DropActions actions = Qt::CopyAction,
               Qt::DropAction* action = nullptr) {
    Event e(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    if (action) *action = e.dropAction();
    return e.isAccepted();
  }

  platform_engine::ViewController view;
  RVDragAndDrop* area = nullptr;
  QMimeData mime;
  std::vector<std::string> events;
  std::vector<std::vector<RVPlatformFile>> delivered;
  std::vector<QString> skipped;
};

TEST_F(DropAreaWithPluginTest, DraggedFilesEnterDropAndLeave) {
  // As Qt delivers a drag: each enter is followed at once by a move.
  deliver<QDragEnterEvent>({150, 150});
  EXPECT_TRUE(deliver<QDragMoveEvent>({150, 150}));
  ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
  EXPECT_TRUE(deliver<QDragMoveEvent>({160, 150}));
  EXPECT_TRUE(deliver<QDropEvent>({160, 150}));
  ASSERT_TRUE(waitUntil([&] { return !delivered.empty() && events.size() == 2; }));

  EXPECT_EQ(events, (std::vector<std::string>{"entered", "exited"}));
  ASSERT_EQ(delivered[0].size(), 2u);  // the file on another host is skipped
  EXPECT_EQ(delivered[0][0].path, std::optional<QString>("/in/a.pdf"));
  EXPECT_EQ(delivered[0][1].path, std::optional<QString>("/in/b c.pdf"));
  EXPECT_EQ(delivered[0][1].name, "b c.pdf");
  EXPECT_EQ(skipped, std::vector<QString>{"file://server/share/x.pdf: not a local file"});
}

TEST_F(DropAreaWithPluginTest, MoveOnlyDragsAndLinksAreRefusedAtHover) {
  struct Case {
    const char* name;
    QList<QUrl> urls;
    Qt::DropActions actions;
    bool taken;
  };
  const Case cases[] = {
      {"copy or move", {QUrl::fromLocalFile("/in/a.pdf")}, Qt::CopyAction | Qt::MoveAction, true},
      // Told "moved", the source could delete the file we only noted.
      {"move only", {QUrl::fromLocalFile("/in/a.pdf")}, Qt::MoveAction, false},
      {"web link", {QUrl("https://example.com/a.pdf")}, Qt::CopyAction, false},
      {"network shares",
       {QUrl("smb://server/share/a.pdf"), QUrl("file://server/share/b.pdf")},
       Qt::CopyAction,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    delivered.clear();
    mime.setUrls(c.urls);
    const int wait = c.taken ? 5000 : 300;  // long enough for an answer that must not come
    deliver<QDragEnterEvent>({150, 150}, c.actions);
    EXPECT_EQ(deliver<QDragMoveEvent>({150, 150}, c.actions), c.taken);
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_EQ(deliver<QDropEvent>({150, 150}, c.actions, &action), c.taken);
    if (c.taken) {
      EXPECT_EQ(action, Qt::CopyAction);
    }
    waitUntil([&] { return !delivered.empty() && events.size() == 2; }, wait);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view, &leave);
    QCoreApplication::processEvents();
    const std::vector<std::string> expected =
        c.taken ? std::vector<std::string>{"entered", "exited"} : std::vector<std::string>{};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(delivered.size(), c.taken ? 1u : 0u);
  }
}

// Beside the area, or while it is disabled, the source is told "ignore" at
// the first move already, and a drop there is refused to it.
TEST_F(DropAreaWithPluginTest, DragBesideTheAreaOrWhileDisabledIsRefused) {
  const auto refusedThroughout = [this](QPoint at) {
    deliver<QDragEnterEvent>(at);
    EXPECT_FALSE(deliver<QDragMoveEvent>(at));
    Qt::DropAction action = Qt::CopyAction;
    EXPECT_FALSE(deliver<QDropEvent>(at + QPoint(5, 5), Qt::CopyAction, &action));
    EXPECT_EQ(action, Qt::IgnoreAction);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view, &leave);
  };
  refusedThroughout({20, 20});
  area->setDropDisabled(true);
  refusedThroughout({150, 150});
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace pkg_core_ui
