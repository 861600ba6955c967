/*
 * Holds the application's root view in a layout without margins, hands out registrars and starts
 * the application library through AppLoader. A process-wide table under a mutex maps numbers to
 * living controllers: the constructor enters the controller and the destructor takes it out. The
 * registry keeps a record per plug-in name, which Registrar::setChannelHandler() extends through
 * noteChannel().
 */
#include "platform_engine/view_controller.h"

#include "platform_engine/app_loader.h"

#include <QVBoxLayout>

#include <atomic>
#include <map>
#include <mutex>

namespace platform_engine {

namespace {

std::mutex handlesMutex;
std::map<std::int64_t, ViewController*>& handles() {
  static std::map<std::int64_t, ViewController*> map;
  return map;
}
// Counts up and isn't reused: once controller 1 is gone, forHandle(1) gives null, not a newer
// controller.
std::atomic<std::int64_t> nextHandle{1};

}  // namespace

ViewController::ViewController(QWidget* parent) : QWidget(parent), number(nextHandle++) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  std::lock_guard lock(handlesMutex);
  handles()[number] = this;
}

ViewController::~ViewController() {
  std::lock_guard lock(handlesMutex);
  handles().erase(number);
}

ViewController* ViewController::forHandle(std::int64_t handle) {
  std::lock_guard lock(handlesMutex);
  auto it = handles().find(handle);
  return it == handles().end() ? nullptr : it->second;
}

void ViewController::setRootView(QWidget* view) {
  if (root == view) return;
  if (root) {
    layout()->removeWidget(root);
    root->hide();
    // deleteLater() lets the old view finish when the change comes from one of its own event
    // handlers.
    root->deleteLater();
  }
  root = view;
  if (view) {
    view->setParent(this);
    layout()->addWidget(view);
    view->show();
  }
}

QWidget* ViewController::rootView() const { return root; }

std::shared_ptr<Registrar> ViewController::registrarForPlugin(const QString& pluginName) {
  for (const Record& r : records) {
    // Records stay after their registrar is gone, so a name is refused for the life of the
    // controller.
    if (r.name == pluginName) {
      qWarning("plug-in \"%s\" asked for a second registrar", qPrintable(pluginName));
      return nullptr;
    }
  }
  auto registrar = std::make_shared<Registrar>(pluginName, *this);
  // The record holds a weak pointer; the registrar dies, and its handlers go, once the plug-in
  // drops it.
  records.push_back({pluginName, registrar, {}});
  return registrar;
}

QStringList ViewController::requestedPlugins() const {
  QStringList names;
  for (const Record& r : records) names << r.name;
  return names;
}

bool ViewController::registrarAlive(const QString& pluginName) const {
  for (const Record& r : records)
    if (r.name == pluginName) return !r.registrar.expired();
  return false;
}

QStringList ViewController::channelsOfPlugin(const QString& pluginName) const {
  for (const Record& r : records)
    if (r.name == pluginName) return r.channels;
  return {};
}

void ViewController::noteChannel(const QString& pluginName, const QString& channel) {
  for (Record& r : records)
    if (r.name == pluginName) r.channels << channel;
}

int ViewController::runApplication(const QString& libraryPath) {
  QString path = libraryPath.isEmpty() ? AppLoader::defaultLibraryPath() : libraryPath;
  return AppLoader::run(path, this);
}

}  // namespace platform_engine
