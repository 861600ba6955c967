// The base of every application's form state: an identifier, the run's output
// file, and the two sidecar files beside it (the form file "<name>.gui" and
// the run log "<name>.log"). UI thread only.
//
// The form file is outside input: it is read only when it is a regular file
// of at most 1 MiB holding a JSON object nested at most kMaxFormFileDepth
// deep (it holds flat settings); a "file" it carries is taken only when it is
// an absolute path. Whatever is refused is named in the run log.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "pkg_state_management/rv_change_notifier.h"

class QWidget;

namespace pkg_simple_runner {

class FormParametersProvider : public pkg_state_management::RVChangeNotifier {
 public:
  static constexpr std::size_t kMaxFormFileBytes = 1024 * 1024;
  static constexpr int kMaxFormFileDepth = 32;
  static constexpr const char* kUserNamePlaceholder = "<username>";

  FormParametersProvider();
  ~FormParametersProvider() override;

  const std::string& id() const { return id_; }
  const std::optional<std::string>& file() const { return file_; }

  // Stores the output file, reads its form file, then notifies, every time.
  void setFile(std::optional<std::string> file);

  // {"file": resolved path or null}; applications add their own keys.
  virtual nlohmann::json toJson() const;
  // Takes "file" out of the object (a text sets the output file, null leaves
  // it), so an application's own reading finds only its keys. No notification.
  virtual void fromJson(nlohmann::json& object);

  // Writes the form file when toJson() holds more than "file". Throws
  // std::system_error when it cannot be written.
  void doWriteToGuiJson() const;

  // The application's validation; the runner starts a run only on true.
  virtual bool doValidate(QWidget* context) = 0;
  // Why doValidate answered false, for the line Start then gives; none: the
  // runner's own words.
  virtual std::optional<std::string> notReadyReason(QWidget* /*context*/) const {
    return std::nullopt;
  }
  // What the form still needs before Start can run, for the tooltip of the
  // disabled Start; none: the runner's own words.
  virtual std::optional<std::string> startNeeds(QWidget* /*context*/) const { return std::nullopt; }

  // The form file whose "file" value set the output file, until the output
  // file is set again; the run names it, so its log says where the folder
  // came from.
  const std::optional<std::string>& fileFromFormFile() const { return fileFromFormFile_; }

  // "FormParametersProvider(id: <id>, file: <resolved path or null>)"
  std::string toString() const;

  // The sidecar of `file` with the given extension, in the same folder.
  static std::string sidecarPath(const std::string& file, const std::string& extension);
  std::optional<std::string> guiFile() const;
  std::optional<std::string> logFile() const;

  // "/<name>/" <-> "/<username>/" in one text.
  static std::string replaceBetweenSlashes(const std::string& text, const std::string& from,
                                           const std::string& to);

 protected:
  // The user name of the placeholder; none when the environment names none.
  virtual std::optional<std::string> userName() const;

 private:
  void readFromGuiJson();

  std::string id_;
  std::optional<std::string> file_;
  std::optional<std::string> fileFromFormFile_;
};

}  // namespace pkg_simple_runner
