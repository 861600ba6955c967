/*
 * Turns a widget into a drop area that delivers files to its owner. The view registers itself as a
 * drop target, and the controller decides whether a drag is acceptable, tracks the highlight in
 * the model and sorts dropped items into files and skipped ones. A local file link becomes a path;
 * other items are read from the data they carry in a supported format. The owner's drop callbacks
 * run later, after the drop event has returned, with skipped items reported before the files.
 */
#include "pkg_core_ui/rv_drag_and_drop.h"

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "pkg_core/logging.h"
#include "pkg_core_ui/rv_drop_file_types.h"
#include "pkg_state_management/future_wrapper.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "widgets/rv_drag_and_drop_view.h"

namespace pkg_core_ui {

using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;

namespace {
const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("RVDragAndDrop");
  return logger;
}

// An item the area refuses for a reason it knows, so the owner gets its kind.
class DropRefused : public std::runtime_error {
 public:
  DropRefused(RVDropSkipKind kind, const char* reason) : std::runtime_error(reason), kind(kind) {}
  const RVDropSkipKind kind;
};
}  // namespace

void RVDragAndDropModel::setDragOver(bool value) {
  // Only a real change notifies, so repeated calls with the same value cause no extra refresh.
  if (dragOver_ == value) return;
  dragOver_ = value;
  notifyListeners();
}

RVDragAndDrop::RVDragAndDrop(QWidget* child, DragDone onDragDone, Callback onDragEntered,
                             Callback onDragExited, bool disabled, QWidget* parent)
    : QWidget(parent),
      child_(child),
      onDragDone_(std::move(onDragDone)),
      onDragEntered_(std::move(onDragEntered)),
      onDragExited_(std::move(onDragExited)),
      disabled_(disabled),
      controller_(std::make_unique<RVDragAndDropController>(*this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RVDragAndDropController& controller = *controller_;
  // The provider owns the model and the controller only borrows it. model_ is set on creation and
  // cleared on disposal, which is why the handlers test it before use.
  scope_ = new RVMultiProvider(
      {RVProvider<RVDragAndDropModel>{
          .create = [](QWidget*) { return std::make_shared<RVDragAndDropModel>(); },
          .onCreated = [&controller](RVDragAndDropModel& model) { controller.model_ = &model; },
          .onDispose = [&controller] { controller.model_ = nullptr; }}},
      [&controller](QWidget* parent) { return new RVDragAndDropView(controller, parent); }, this);
  layout->addWidget(scope_);
}

// Without the explicit delete, the QWidget base would delete the scope only after the members,
// controller_ included, were already gone.
RVDragAndDrop::~RVDragAndDrop() {
  // The view and the model use the controller: they go first.
  delete scope_;
}

RVDragAndDropView::RVDragAndDropView(RVDragAndDropController& controller, QWidget* parent)
    : RVStatefulWidgetView(controller, parent) {
  buildSuperDrop();
}

void RVDragAndDropView::buildSuperDrop() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the child to the layout makes this view its parent, so it is destroyed along with the
  // view.
  if (QWidget* child = widget().child()) layout->addWidget(child);
  RVDropTargets::add(this);
}

// Balances the add() in buildSuperDrop(), so the registry keeps no pointer to a destroyed view.
RVDragAndDropView::~RVDragAndDropView() { RVDropTargets::remove(this); }

bool RVDragAndDropController::ON_superDropOver(const std::vector<RVDropItem>& items) const {
  if (widget_.disabled()) return false;
  // Web links and files on other computers would light the area up and then
  // deliver nothing.
  for (const RVDropItem& item : items) {
    // One usable item is enough to accept the drag; the unusable ones in a mixed drag are sorted
    // out when the drop is performed.
    if ((item.uri && localPathOf(*item.uri)) || itemHasSupportedPlatformFormat(item)) return true;
  }
  return false;
}

bool RVDragAndDropController::itemHasSupportedPlatformFormat(const RVDropItem& item) {
  return getSupportedDropFormat(item).has_value();
}

// The owner's callbacks are called through copies: the owner may delete or
// replace the area, and with it the stored callback, while one runs.
void RVDragAndDropController::handleDragEntered() {
  if (model_) model_->setDragOver(true);
  if (RVDragAndDrop::Callback entered = widget_.onDragEntered()) entered();
}

void RVDragAndDropController::handleDragExited() {
  if (model_) model_->setDragOver(false);
  if (RVDragAndDrop::Callback exited = widget_.onDragExited()) exited();
}

// Returns false only for a disabled area. A drop in which every item was skipped still counts as
// handled, and the owner learns the reasons through onDragSkipped.
bool RVDragAndDropController::ON_superPerformDrop(const std::vector<RVDropItem>& items) {
  if (widget_.disabled()) {
    log().info("Drop refused: the area is disabled");
    return false;
  }
  std::vector<RVPlatformFile> files;
  std::vector<RVDropSkipped> skipped;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RVDropItem& item = items[i];
    // One unreadable item must not cost the user the rest of the drop, and
    // the owner hears of each one left out.
    RVDropSkipped skip{skippedItemName(item, i), {}};
    try {
      if (auto file = readDroppedFile(item)) {
        files.push_back(std::move(*file));
        continue;
      }
      // An empty result has two causes, told apart by asking for the format again. An item that
      // offers a supported format without data is contentNotDelivered; one with only unsupported
      // formats is notAFile.
      const bool offered = getSupportedDropFormat(item).has_value();
      skip.reason =
          offered ? QStringLiteral("its content was not delivered") : QStringLiteral("not a file");
      skip.kind = offered ? RVDropSkipKind::contentNotDelivered : RVDropSkipKind::notAFile;
    } catch (const DropRefused& e) {
      // DropRefused is itself a std::exception, so its handler must come before the general one or
      // the kind would be lost.
      skip.reason = QString::fromStdString(e.what());
      skip.kind = e.kind;
    } catch (const std::exception& e) {
      // An unexpected failure supplies only a reason; kind keeps its initial value.
      skip.reason = QString::fromStdString(e.what());
    }
    log().warning("Skipped dropped item " + std::to_string(i + 1) + ": " +
                  skip.text().toStdString());
    skipped.push_back(std::move(skip));
  }
  handleDropped(std::move(files), std::move(skipped));
  return true;
}

void RVDragAndDropController::handleDropped(std::vector<RVPlatformFile> files,
                                            std::vector<RVDropSkipped> skipped) {
  // The drop ends the highlight here without calling onDragExited.
  if (model_) model_->setDragOver(false);
  QStringList names;
  for (const RVPlatformFile& file : files) names << file.name;
  log().info("Dropped " + std::to_string(files.size()) +
             " file(s): " + names.join(QStringLiteral(", ")).toStdString());
  // The owner's handling must not run inside the facility's drop event.
  pkg_state_management::futureWrapper([area = QPointer<RVDragAndDrop>(&widget_),
                                       files = std::move(files),
                                       skipped = std::move(skipped)]() mutable {
    // The QPointer turns null if the area is destroyed while this waits. It is tested again below
    // because onSkipped may itself delete the area.
    if (area && !skipped.empty()) {
      if (RVDragAndDrop::DragSkipped onSkipped = area->onDragSkipped()) {
        onSkipped(std::move(skipped));
      }
    }
    if (!area) return;  // gone before its turn, or deleted by the owner just now
    // Called even when files is empty, so the owner also hears of a drop that yielded nothing.
    if (RVDragAndDrop::DragDone done = area->onDragDone()) done(std::move(files));
  });
}

std::optional<RVPlatformFile> RVDragAndDropController::readDroppedFile(const RVDropItem& item) {
  // A link takes precedence over data. An item whose link is not a local file is refused by an
  // exception in readDroppedUri, so its data is not tried.
  if (std::optional<QString> path = readDroppedUri(item)) {
    RVPlatformFile file;
    file.path = *path;
    file.name = nameFromPath(*path);
    return file;
  }
  const std::optional<QString> format = getSupportedDropFormat(item);
  if (!format) return std::nullopt;
  return readDroppedDataFile(item, *format);
}

std::optional<QString> RVDragAndDropController::readDroppedUri(const RVDropItem& item) {
  // No link is a normal case that lets the caller try the data, unlike a link that cannot be used.
  if (!item.uri) return std::nullopt;
  std::optional<QString> path = localPathOf(*item.uri);
  if (!path) throw DropRefused(RVDropSkipKind::notLocalFile, "not a local file");
  return path;
}

std::optional<QString> RVDragAndDropController::localPathOf(const QString& uri) {
  const QUrl url(uri, QUrl::StrictMode);
  // A host means the file may be on another computer, and a query or fragment is not part of a
  // file path.
  if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty() ||
      url.hasQuery() || url.hasFragment()) {
    return std::nullopt;
  }
  // Percent-encoding is decoded here: the path /tmp/a%20b.txt becomes "/tmp/a b.txt".
  return url.toLocalFile();
}

QString RVDragAndDropController::skippedItemName(const RVDropItem& item, std::size_t index) {
  if (item.uri) {
    // Shown without a password the link may carry.
    const QString shown = QUrl(*item.uri).toDisplayString();
    return shown.isEmpty() ? *item.uri : shown;
  }
  // Without a link, the suggested name is preferred, then the list of formats, then the position
  // counted from one: index 2 gives "item 3".
  if (item.suggestedName && !item.suggestedName->isEmpty()) return *item.suggestedName;
  if (!item.formats.isEmpty()) return item.formats.join(QStringLiteral(", "));
  return QStringLiteral("item %1").arg(index + 1);
}

std::optional<QString> RVDragAndDropController::getSupportedDropFormat(const RVDropItem& item) {
  // The order of rvDropFileTypes() decides, not the order in which the source lists its formats,
  // when an item offers several.
  for (const RVDropFileType& type : rvDropFileTypes()) {
    const QString mime = QString::fromLatin1(type.mime);
    if (item.formats.contains(mime)) return mime;
  }
  return std::nullopt;
}

std::optional<RVPlatformFile> RVDragAndDropController::readDroppedDataFile(const RVDropItem& item,
                                                                           const QString& format) {
  const auto it = item.data.find(format);
  if (it == item.data.end()) return std::nullopt;  // the source cannot deliver it
  // An entry without content means that reading failed, while an absent entry means that nothing
  // was delivered. The two reach the owner as different kinds.
  if (!it->second) {
    throw DropRefused(RVDropSkipKind::contentUnreadable, "its content could not be read");
  }
  auto bytes = std::make_shared<const QByteArray>(*it->second);
  RVPlatformFile file;
  file.name = item.suggestedName.value_or(QString());
  file.size = bytes->size();
  // QByteArray shares its buffer between copies, so the stream and file.bytes do not double the
  // memory used.
  file.readStream = RVByteStream::fromBytes(*bytes);
  file.bytes = std::move(bytes);
  return file;
}

QString RVDragAndDropController::nameFromPath(const QString& path) {
  if (path.isEmpty()) return {};
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // "/tmp/a.txt" gives "a.txt", and a path that ends in a slash gives an empty name.
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace pkg_core_ui
