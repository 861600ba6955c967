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
    area->setGeometry(100, 100, 200, 100);
    view.setRootView(root);
    view.show();
    QCoreApplication::processEvents();
    mime.setUrls({QUrl::fromLocalFile("/in/a.pdf"), QUrl("file://server/share/x.pdf"),
                  QUrl::fromLocalFile("/in/b c.pdf")});
  }

  template <class Event>
  bool deliver(QPoint at) {
    Event e(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }

  platform_engine::ViewController view;
  RVDragAndDrop* area = nullptr;
  QMimeData mime;
  std::vector<std::string> events;
  std::vector<std::vector<RVPlatformFile>> delivered;
};

TEST_F(DropAreaWithPluginTest, DraggedFilesEnterDropAndLeave) {
  deliver<QDragEnterEvent>({150, 150});
  ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
  EXPECT_TRUE(deliver<QDragMoveEvent>({160, 150}));
  EXPECT_TRUE(deliver<QDropEvent>({160, 150}));
  ASSERT_TRUE(waitUntil([&] { return !delivered.empty() && events.size() == 2; }));

  EXPECT_EQ(events, (std::vector<std::string>{"entered", "exited"}));
  ASSERT_EQ(delivered[0].size(), 2u);  // the file on another host is skipped
  EXPECT_EQ(delivered[0][0].path, std::optional<QString>("/in/a.pdf"));
  EXPECT_EQ(delivered[0][1].path, std::optional<QString>("/in/b c.pdf"));
  EXPECT_EQ(delivered[0][1].name, "b c.pdf");
}

TEST_F(DropAreaWithPluginTest, DragBesideTheAreaOrWhileDisabledIsRefused) {
  deliver<QDragEnterEvent>({20, 20});
  QCoreApplication::processEvents();
  EXPECT_FALSE(deliver<QDragMoveEvent>({20, 20}));
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(&view, &leave);

  area->setDropDisabled(true);
  deliver<QDragEnterEvent>({150, 150});
  QCoreApplication::processEvents();
  EXPECT_FALSE(deliver<QDragMoveEvent>({150, 150}));
  EXPECT_FALSE(deliver<QDropEvent>({150, 150}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace pkg_core_ui
