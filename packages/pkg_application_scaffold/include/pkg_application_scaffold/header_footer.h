// The application's say over the furniture of the runner page: two
// notifiers and two builders of its own header and footer components.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_application_scaffold {

// Two switches of the header, on and off; nothing changes them, and with
// these values the header is the one headerWidgets builds.
class HeaderProvider : public pkg_state_management::RVChangeNotifier {
 public:
  const std::array<bool, 2>& flags() const { return flags_; }

 private:
  std::array<bool, 2> flags_{true, false};
};

// Four switches of the footer: on, off, off, off.
class FooterProvider : public pkg_state_management::RVChangeNotifier {
 public:
  const std::array<bool, 4>& flags() const { return flags_; }

 private:
  std::array<bool, 4> flags_{true, false, false, false};
};

// Builds the application's own component for a context (the page it goes
// into); the runner makes both with an empty component.
struct HeaderWidgetsBuilder {
  std::function<QWidget*(QWidget* context)> build;
};
struct FooterWidgetsBuilder {
  std::function<QWidget*(QWidget* context)> build;
};

// An empty component, the runner's default for both builders.
QWidget* emptyComponent(QWidget* context);

}  // namespace pkg_application_scaffold
