/*
 * Keeps the run log in one holder object: the entries to show, the trail of crumbs, and separate
 * lists of errors and warnings. Adding an entry files it by severity before it goes to the store,
 * so the end of a run can ask about errors without scanning the log.
 */
#include "pkg_simple_runner/run_log.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <stdexcept>

namespace pkg_simple_runner::RunLog {
namespace {

// A child of the application object: it goes when the application does.
class Holder : public QObject {
 public:
  explicit Holder(QObject* parent) : QObject(parent) {}
  pkg_core_ui::RVLogViewerStore store;
  std::vector<BreadCrumb> crumbs;
  std::vector<pkg_core_ui::RVLogInfo> errors;
  std::vector<pkg_core_ui::RVLogInfo> warnings;
};

Holder& holder() {
  // The pointer turns null when the application object deletes its child, so a later application
  // object gets a new, empty log instead of a dangling one.
  static QPointer<Holder> current;
  if (!current) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr) throw std::logic_error("The run log needs the application object");
    current = new Holder(app);
  }
  return *current;
}

}  // namespace

pkg_core_ui::RVLogViewerStore& store() { return holder().store; }

std::vector<BreadCrumb>& crumbs() { return holder().crumbs; }

void add(pkg_core_ui::RVLogInfo entry) {
  Holder& h = holder();
  if (entry.severity() == pkg_core::ErrorSeverity::error) h.errors.push_back(entry);
  if (entry.severity() == pkg_core::ErrorSeverity::warning) h.warnings.push_back(entry);
  // Moved last, because the lists above need their copies first.
  h.store.actions().addItem.call(std::move(entry));
}

void add(pkg_core::ErrorSeverity severity, std::string message, bool bold) {
  add(pkg_core_ui::RVLogInfo(severity, std::move(message), bold));
}

// The crumbs are left as they are.
void clear() {
  Holder& h = holder();
  h.errors.clear();
  h.warnings.clear();
  h.store.actions().clear.call();
}

bool hasErrors() { return !holder().errors.empty(); }
bool hasWarnings() { return !holder().warnings.empty(); }
const std::vector<pkg_core_ui::RVLogInfo>& errors() { return holder().errors; }
const std::vector<pkg_core_ui::RVLogInfo>& warnings() { return holder().warnings; }

}  // namespace pkg_simple_runner::RunLog
