// The application's own screen, above the run log and the Start button: the
// output folder (with a button that opens it), the two options, and the drop
// zone that takes PDF files dropped on it or chosen in the open dialog after
// a click. Every PDF file taken is rendered to page images at once, away
// from the UI thread; the run log shows what happens through the event bus.
//
// It must be made below the runner's shared objects (event bus, busy flag,
// form-valid flag, IApplication, the form parameters) and a localisation
// scope holding KorvoVantorText.
#pragma once

#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "intake/intake_batch.h"
#include "pkg_core/error_severity.h"
#include "pkg_core_ui/rv_drag_and_drop.h"
#include "pkg_core_ui/rv_platform_file.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_window_manager.h"
#include "pkg_widgets/rv_single_directory_selector.h"
#include "run/input_file.h"

class QLabel;
class QMessageBox;

namespace pkg_simple_runner {
class RVEventBus;
}  // namespace pkg_simple_runner

namespace pkg_widgets {
class RVBorderContainer;
class RVCheckBox;
class RVFilledButton;
}  // namespace pkg_widgets

namespace ardentis {

class FolderWatch;
class KorvoVantorFormParametersProvider;
class KorvoVantorText;

class KorvoVantorForm : public QWidget, public pkg_simple_runner::RVWindowListener {
  Q_OBJECT

 public:
  static constexpr const char* kInitialDirectoryKey = "initialDirectory";
  static constexpr const char* kFolderCookieKey = "last.folder";
  static constexpr unsigned kDropZoneColor = 0x0A6FC0;  // 2196F3 deepened: its text reads 4.5:1
  static constexpr unsigned kOpenFolderColor = 0x198754;

  explicit KorvoVantorForm(QWidget* parent);
  ~KorvoVantorForm() override;

  // The handlers, as the controls call them.
  void onOutputDirectorySelected(const QString& folder);
  void onDuplicatePerPage(std::optional<bool> value);
  void onOutputPerFile(std::optional<bool> value);
  void onOpenOutputFolder();
  void onOpenFiles();
  void onDragDone(std::vector<pkg_core_ui::RVPlatformFile> files);
  void onDragEntered();
  void onDragExited();
  // The window manager's close event. During a run it asks whether to stop
  // it; "Stop" stops the run and closes once the run has ended and written
  // its log file. Otherwise it cancels running renders, hands the page
  // images over to be deleted and destroys the window.
  void onWindowClose() override;
  // The program is told to end (a signal): as a close, without asking; a
  // run is stopped, and the window closes once it has ended.
  void onWindowTerminate() override;

  // The parts, for tests and screenshots.
  pkg_widgets::RVSingleDirectorySelector* folderSelector() const { return selector_; }
  pkg_widgets::RVFilledButton* openFolderButton() const { return openFolder_; }
  pkg_widgets::RVBorderContainer* optionsBox() const { return options_; }
  pkg_widgets::RVCheckBox* duplicatePerPageBox() const { return duplicateBox_; }
  pkg_widgets::RVCheckBox* outputPerFileBox() const { return perFileBox_; }
  QLabel* duplicatePerPageLabel() const { return duplicateLabel_; }
  QLabel* outputPerFileLabel() const { return perFileLabel_; }
  pkg_core_ui::RVDragAndDrop* dropArea() const { return dropArea_; }
  QWidget* dropZone() const;
  QLabel* dropText() const { return dropText_; }
  bool dragHover() const { return dragHover_; }
  // Whether an open or drop is under way.
  bool taking() const { return intake_ != nullptr || picking_; }
  // The question asked when the window is closed during a run, while shown.
  QMessageBox* stopQuestion() const;
  // How an open or drop asks about its items; tests hand in a slow one.
  void setStat(Intake::Stat stat) { stat_ = std::move(stat); }
  // How the files' bytes are read for their page images, a step at a time.
  void setRead(ReadStep read) { read_ = std::move(read); }

 signals:
  // An open or drop has ended, also when it failed or took nothing.
  void takingEnded();

 private:
  class DropZone;

  void build();
  pkg_widgets::RVSingleDirectorySelector::Params selectorParams();
  void refresh();
  void retranslate();
  KorvoVantorFormParametersProvider& parameters() const;
  bool busy() const;
  void fire(const std::string& message, pkg_core::ErrorSeverity severity);
  void fireProgress(int current, int total);

  void pick(std::optional<QString> initialDirectory);
  static std::vector<IntakeItem> itemsOf(const std::vector<pkg_core_ui::RVPlatformFile>& files);
  // One open or drop: its intake judges and words, a worker thread makes the
  // page images, the record goes to the form parameters.
  void take(std::vector<IntakeItem> items, std::vector<LeftOutFile> refused,
            std::shared_ptr<const KorvoVantorText> texts);
  void render(const std::shared_ptr<Intake>& intake);
  // Whether `intake` is still the one under way.
  bool current(const std::shared_ptr<Intake>& intake) const;
  void rendered(const std::shared_ptr<Intake>& intake, const std::vector<PageImagesOfFile>& made,
                const std::string& failure);
  void abandon(const std::shared_ptr<Intake>& intake, const std::string& why,
               const std::vector<PageImagesOfFile>& made);
  void ended(const std::shared_ptr<Intake>& intake, IntakeEnd end);
  // An answer in the log and in a snack bar of its own, in place of the bar
  // of the answer before.
  void answer(const std::string& text, pkg_core::ErrorSeverity severity);
  void showAnswer(const std::string& text, pkg_core::ErrorSeverity severity);
  // A failure while the form was made, in the window's language.
  void tellStartFailure(const std::exception_ptr& failure);
  void endTaking();
  void askToStop();
  void stopAndClose();
  void closeNow();
  void cleanUp();

  QPointer<pkg_simple_runner::RVEventBus> bus_;
  std::shared_ptr<pkg_simple_runner::BusyProvider> busyProvider_;
  std::shared_ptr<KorvoVantorFormParametersProvider> parameters_;
  std::shared_ptr<pkg_simple_runner::RunControlProvider> runControl_;
  std::uint64_t runControlListener_ = 0;

  pkg_widgets::RVSingleDirectorySelector* selector_ = nullptr;
  pkg_widgets::RVFilledButton* openFolder_ = nullptr;
  pkg_widgets::RVBorderContainer* options_ = nullptr;
  pkg_widgets::RVCheckBox* duplicateBox_ = nullptr;
  pkg_widgets::RVCheckBox* perFileBox_ = nullptr;
  QLabel* duplicateLabel_ = nullptr;
  QLabel* perFileLabel_ = nullptr;
  pkg_core_ui::RVDragAndDrop* dropArea_ = nullptr;
  DropZone* dropZone_ = nullptr;
  QLabel* dropText_ = nullptr;
  bool dragHover_ = false;
  FolderWatch* folderWatch_ = nullptr;

  // Items the drop area left out, reported with the drop that follows.
  std::vector<pkg_core_ui::RVDropSkipped> skipped_;
  std::shared_ptr<Intake> intake_;
  bool picking_ = false;
  bool closing_ = false;
  // "Stop" was chosen: the window closes when the run has ended.
  bool closeAfterRun_ = false;
  QPointer<QMessageBox> stopQuestion_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  Intake::Stat stat_;
  ReadStep read_;
  // Closed before the form goes: a look still asking a slow share is let be.
  std::shared_ptr<IntakeReceiver> receiver_;
  QThreadPool renders_;
};

}  // namespace ardentis
