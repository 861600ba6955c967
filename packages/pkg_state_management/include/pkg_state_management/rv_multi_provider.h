#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "pkg_state_management/rv_provider.h"

namespace pkg_state_management {

// A widget that provides values to everything below it and shows one child.
// The providers are created in list order when it is constructed, each seeing
// the ones before it (and every scope above `parent`); the last one is the
// nearest to the child. When it is destroyed, the child goes first, then the
// values are disposed in reverse order as their dispose flags say.
//
//   auto* scope = new RVMultiProvider(
//       {RVProvider<Settings>{.create = ...}, RVProvider<Counter>{.create = ...}},
//       [](QWidget* parent) { return new CounterPage(parent); }, window);
//
// Construct it with its parent, so providers and child can look up values
// from above. An empty list provides a private placeholder value.
class RVMultiProvider : public QWidget {
  Q_OBJECT

 public:
  using ChildBuilder = std::function<QWidget*(QWidget* parent)>;

  explicit RVMultiProvider(std::vector<RVProviderEntry> providers, ChildBuilder child = {},
                           QWidget* parent = nullptr);
  ~RVMultiProvider() override;

  QWidget* child() const { return child_; }
  // Replaces the child shown below the providers (the old one is deleted).
  void setChild(QWidget* child);

  // The entry's value nearest to the child; found=false when not provided here.
  detail::Lookup find(std::type_index type) const;
  std::size_t size() const { return values_.size(); }

 private:
  struct Slot {
    RVProviderEntry entry;
    std::shared_ptr<void> value;
    bool disposed = false;
  };
  void disposeSlot(Slot& slot);

  std::vector<Slot> values_;
  QPointer<QWidget> child_;
};

}  // namespace pkg_state_management
