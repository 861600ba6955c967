#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "pkg_core_ui/rv_platform_file.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_state_management {
class RVMultiProvider;
}

namespace pkg_core_ui {

class RVDragAndDrop;
class RVDragAndDropView;

// One item of a drag as the drop facility describes it.
struct RVDropItem {
  QStringList formats;         // MIME types the item offers
  std::optional<QString> uri;  // file address, when the item is a file
  // Content by MIME type, for items without address; empty when the source
  // offered that type but its content could not be taken.
  std::map<QString, std::optional<QByteArray>> data;
  std::optional<QString> suggestedName;  // name of such content, when the source gives one
};

// Why the area left a dropped item out, so an owner can word it in its own
// language.
enum class RVDropSkipKind {
  notLocalFile,         // a web link, a network share
  notAFile,             // content of a type the area does not take
  contentNotDelivered,  // the source offered the content and gave none
  contentUnreadable,    // the source gave content that could not be read
  failed,               // anything else; the reason is the library's message
};

// A dropped item that the area left out, and why; text() gives the log line
// "<item>: <reason>".
struct RVDropSkipped {
  QString item;    // the link, the offered name or the offered types
  QString reason;  // "not a local file", "not a file", ... (English, for the log)
  RVDropSkipKind kind = RVDropSkipKind::failed;
  QString text() const { return item + QStringLiteral(": ") + reason; }
  bool operator==(const RVDropSkipped&) const = default;
};

// Whether a drag is over the area.
class RVDragAndDropModel : public pkg_state_management::RVChangeNotifier {
 public:
  bool dragOver() const { return dragOver_; }
  // Notifies only when the value changes.
  void setDragOver(bool value);

 private:
  bool dragOver_ = false;
};

// The area's logic: answers hovers, reports enter and leave, reads dropped
// items and hands them to the owner.
class RVDragAndDropController {
 public:
  explicit RVDragAndDropController(RVDragAndDrop& widget) : widget_(widget) {}

  RVDragAndDrop& widget() const { return widget_; }
  // Present while the area's provider holds one.
  RVDragAndDropModel* model() const { return model_; }

 private:
  friend class RVDragAndDrop;
  friend class RVDragAndDropView;

  // Handlers of the drop region.
  bool ON_superDropOver(const std::vector<RVDropItem>& items) const;  // true: copy
  void ON_superDropEnter() { handleDragEntered(); }
  void ON_superDropLeave() { handleDragExited(); }
  // False when the area refuses the drop (disabled); the owner's callback
  // runs in a later turn, after the drop event has returned.
  bool ON_superPerformDrop(const std::vector<RVDropItem>& items);

  void handleDragEntered();
  void handleDragExited();
  void handleDropped(std::vector<RVPlatformFile> files, std::vector<RVDropSkipped> skipped = {});

  static bool itemHasSupportedPlatformFormat(const RVDropItem& item);
  // Nothing for an item that offers no file; throws for one that cannot be read.
  static std::optional<RVPlatformFile> readDroppedFile(const RVDropItem& item);
  static std::optional<QString> readDroppedUri(const RVDropItem& item);
  // The local path a file address names; nothing for web links, network
  // shares and file addresses with a host, query or fragment.
  static std::optional<QString> localPathOf(const QString& uri);
  static QString skippedItemName(const RVDropItem& item, std::size_t index);
  static std::optional<QString> getSupportedDropFormat(const RVDropItem& item);
  static std::optional<RVPlatformFile> readDroppedDataFile(const RVDropItem& item,
                                                           const QString& format);
  static QString nameFromPath(const QString& path);

  RVDragAndDrop& widget_;
  RVDragAndDropModel* model_ = nullptr;
};

// A region of the window that takes files dragged from the desktop or from
// another application. It accepts any local file; the owner picks the types
// it wants and shows its own hover look through the callbacks. The platform's
// drop facility reaches it through the drag-and-drop event channel. The owner
// may delete or replace the area from inside any of its callbacks.
//
//   auto* area = new RVDragAndDrop(dropZone,
//       [this](std::vector<RVPlatformFile> files) { addFiles(files); },
//       [this] { setHover(true); }, [this] { setHover(false); }, /*disabled=*/false, this);
class RVDragAndDrop : public QWidget {
 public:
  using DragDone = std::function<void(std::vector<RVPlatformFile>)>;
  using Callback = std::function<void()>;
  using DragSkipped = std::function<void(std::vector<RVDropSkipped>)>;

  RVDragAndDrop(QWidget* child, DragDone onDragDone, Callback onDragEntered, Callback onDragExited,
                bool disabled, QWidget* parent = nullptr);
  ~RVDragAndDrop() override;

  QWidget* child() const { return child_; }
  const DragDone& onDragDone() const { return onDragDone_; }
  const Callback& onDragEntered() const { return onDragEntered_; }
  const Callback& onDragExited() const { return onDragExited_; }
  // Told of every item a drop left out, in drop order, right before
  // onDragDone; not called when nothing was left out.
  const DragSkipped& onDragSkipped() const { return onDragSkipped_; }
  void setOnDragSkipped(DragSkipped callback) { onDragSkipped_ = std::move(callback); }
  // While true every drag is refused; a change applies from the next hover.
  bool disabled() const { return disabled_; }
  void setDropDisabled(bool disabled) { disabled_ = disabled; }

  RVDragAndDropController& controller() const { return *controller_; }

 private:
  QPointer<QWidget> child_;
  DragDone onDragDone_;
  Callback onDragEntered_;
  Callback onDragExited_;
  DragSkipped onDragSkipped_;
  bool disabled_;
  std::unique_ptr<RVDragAndDropController> controller_;
  pkg_state_management::RVMultiProvider* scope_ = nullptr;
};

}  // namespace pkg_core_ui
