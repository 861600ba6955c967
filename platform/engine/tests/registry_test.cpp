/*
 * Checks the lifetimes around a view: a registrar is handed out once per plug-in name, its channel
 * handler ends with it, and a numeric handle finds the view until the view is destroyed. Replacing
 * the root view is covered too. Test calls reach a channel by its name alone, without naming the
 * view.
 */
#include <platform_engine/testing.h>
#include <platform_engine/view_controller.h>

#include <gtest/gtest.h>

#include <QLabel>

namespace platform_engine {
namespace {

TEST(ViewController, HandsOutOneRegistrarPerPlugin) {
  ViewController view;
  auto first = view.registrarForPlugin(QStringLiteral("A"));
  auto second = view.registrarForPlugin(QStringLiteral("B"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->pluginName(), QStringLiteral("A"));
  EXPECT_EQ(&first->view(), &view);
  // A name already handed out gives null, not the same registrar again, so callers must check the
  // pointer.
  EXPECT_EQ(view.registrarForPlugin(QStringLiteral("A")), nullptr);
  // The refused repeat of "A" adds no second entry.
  EXPECT_EQ(view.requestedPlugins(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(ViewController, ChannelsLiveAsLongAsTheirRegistrar) {
  ViewController view;
  auto registrar = view.registrarForPlugin(QStringLiteral("P"));
  registrar->setChannelHandler(QStringLiteral("test/p"),
                               [](const MethodCall&, Reply r) { r.success(5); });
  EXPECT_EQ(testing::callAndWait(QStringLiteral("test/p"), QStringLiteral("m")).value().toInteger(),
            5);
  EXPECT_TRUE(view.registrarAlive(QStringLiteral("P")));

  // The test holds the last reference, so this ends the registrar and its handler, while the
  // channel's name stays on the view's record.
  registrar.reset();
  EXPECT_FALSE(view.registrarAlive(QStringLiteral("P")));
  EXPECT_EQ(view.channelsOfPlugin(QStringLiteral("P")), QStringList{QStringLiteral("test/p")});
  EXPECT_TRUE(
      testing::callAndWait(QStringLiteral("test/p"), QStringLiteral("m")).isNotImplemented());
}

TEST(ViewController, NumberedHandleFindsTheView) {
  auto view = std::make_unique<ViewController>();
  ViewController other;
  std::int64_t handle = view->handle();
  EXPECT_NE(handle, other.handle());
  EXPECT_EQ(ViewController::forHandle(handle), view.get());
  view.reset();
  EXPECT_EQ(ViewController::forHandle(handle), nullptr);
}

TEST(ViewController, RootViewIsReplaced) {
  ViewController view;
  auto* first = new QLabel(QStringLiteral("one"));
  view.setRootView(first);
  EXPECT_EQ(view.rootView(), first);
  EXPECT_EQ(first->parentWidget(), &view);
  // `first` is not used after the replacement, so the test does not depend on whether that widget
  // still exists.
  auto* second = new QLabel(QStringLiteral("two"));
  view.setRootView(second);
  EXPECT_EQ(view.rootView(), second);
}

}  // namespace
}  // namespace platform_engine
