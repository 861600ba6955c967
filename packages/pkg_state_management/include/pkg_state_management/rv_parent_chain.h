// Look-ups that walk a widget's parents (providers, themes, texts) are only
// as current as the parents they walked. RVParentChain tells a view when it,
// or any widget above it, is moved under another parent, so the look-up can be
// made again; watchScopes builds on it for the scope objects that announce
// their changes with a `changed()` signal.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace pkg_state_management {

class RVParentChain : public QObject {
  Q_OBJECT

 public:
  // `onMoved` runs, right after the move, every time `view` or a widget above
  // it gets another parent, until this object (a child of `owner`) or `view`
  // goes.
  RVParentChain(QObject* owner, const QWidget* view, std::function<void()> onMoved);
  ~RVParentChain() override;

  // Calls the watchers below `moved`; the application's event filter does
  // this for every parent change.
  static void notifyMoved(const QObject* moved);

 private:
  QPointer<const QWidget> view_;
  std::function<void()> onMoved_;
};

// Runs `refresh` now and after every `changed()` of a scope of type Scope found
// on `view` or its parents. The scopes are found again whenever `view` or a
// widget above it is moved, and `refresh` runs then too, so a widget made
// before it was placed still takes the look of where it ends up. The watch
// ends with `view`; a refresh that throws is logged on `loggerName`.
class RVScopeWatch : public QObject {
  Q_OBJECT

 public:
  using Connect =
      std::function<std::vector<QMetaObject::Connection>(const QObject* from, RVScopeWatch* watch)>;
  RVScopeWatch(QWidget* view, Connect connect, std::function<void()> refresh,
               const char* loggerName);

  template <class Scope>
  static void watch(QWidget* view, std::function<void()> refresh, const char* loggerName) {
    new RVScopeWatch(
        view,
        [](const QObject* from, RVScopeWatch* watch) {
          std::vector<QMetaObject::Connection> made;
          for (const QObject* object = from; object; object = object->parent()) {
            for (QObject* child : object->children()) {
              if (auto* scope = qobject_cast<Scope*>(child))
                made.push_back(QObject::connect(scope, &Scope::changed, watch, &RVScopeWatch::run));
            }
          }
          return made;
        },
        std::move(refresh), loggerName);
  }

  void run();

 private:
  void reconnect();

  Connect connect_;
  std::function<void()> refresh_;
  const char* loggerName_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pkg_state_management
