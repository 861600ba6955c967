// The engine's view controller: the widget the host puts into its window and
// into which the application places its root view. It is also the plug-in
// registry and starts the application library.
#pragma once

#include "platform_engine/plugin_registry.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform_engine {

class ViewController : public QWidget, public PluginRegistry {
  Q_OBJECT

 public:
  explicit ViewController(QWidget* parent = nullptr);
  ~ViewController() override;

  // The application's root view; the controller takes ownership and drops
  // the previous one.
  void setRootView(QWidget* view);
  QWidget* rootView() const;

  // A number that names this controller to native code (engine context).
  std::int64_t handle() const { return number; }
  static ViewController* forHandle(std::int64_t handle);

  std::shared_ptr<Registrar> registrarForPlugin(const QString& pluginName) override;

  // Book-keeping of the registry, in request order.
  QStringList requestedPlugins() const;
  bool registrarAlive(const QString& pluginName) const;
  QStringList channelsOfPlugin(const QString& pluginName) const;

  // Loads the application library (libApp.so beside the executable when
  // `libraryPath` is empty), checks its ABI version and runs its entry
  // point. Answers 0, or a non-zero status after writing the reason to
  // standard error.
  int runApplication(const QString& libraryPath = {});

 private:
  friend class Registrar;
  void noteChannel(const QString& pluginName, const QString& channel);

  std::int64_t number;
  QPointer<QWidget> root;
  struct Record {
    QString name;
    std::weak_ptr<Registrar> registrar;
    QStringList channels;
  };
  std::vector<Record> records;
};

}  // namespace platform_engine
