#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace ardentis {

// Page images belong to the process that made them. Each process writes into
// a folder of its own, named after its process id and start time, inside the
// user's private folder; the folder goes when the process ends normally (it
// is renamed away at once and its files are deleted by a process of their
// own, which the end does not wait for), and the folders of processes that
// no longer run are removed when the next process makes its own. Only images in this process's
// folder are deleted.
class PageImageFolder {
 public:
  // This process's folder under the private folder "ardentis", made on first
  // use (stale folders are cleared then); removed at exit.
  static PageImageFolder& forThisProcess();

  // This process's folder under `root` (created with its parents), clearing
  // the stale folders there first. Removed with everything in it by the
  // destructor. Throws PageImageFailure when the folder cannot be made or is
  // not this user's.
  explicit PageImageFolder(const std::string& root);
  // The rule of an existing folder taken as it is: nothing is made, cleared
  // or removed at the end (for parameters that are handed a folder).
  struct Existing {};
  PageImageFolder(const std::string& folder, Existing);
  ~PageImageFolder();
  PageImageFolder(const PageImageFolder&) = delete;
  PageImageFolder& operator=(const PageImageFolder&) = delete;

  const std::string& path() const { return path_; }
  // Whether everything in it goes with this object.
  bool removedAtEnd() const { return removeAtEnd_; }
  // Whether the file is one this process wrote: an absolute path lying
  // directly in this folder, compared component by component.
  bool owns(const std::string& image) const;
  // Deletes the given images that this process wrote (others are left
  // alone, "" is skipped, one already gone is no failure); answers how many
  // were deleted. onFailure hears of each image that could not be deleted.
  int remove(const std::vector<std::string>& images,
             const std::function<void(const std::string&, std::error_code)>& onFailure = {}) const;
  // Deletes every file in the folder: also images whose writing was cut
  // short, which no list holds yet. Answers how many.
  int clear(const std::function<void(const std::string&, std::error_code)>& onFailure = {}) const;
  // The files in the folder now, images or not.
  std::vector<std::string> files() const;

  // Removes the folders under root of processes that no longer run;
  // answers how many.
  static int removeStale(const std::string& root);
  // The folder name of a process: "<pid>-<start time>", or "" when it is
  // not running.
  static std::string folderNameOf(long pid);

 private:
  std::string path_;
  bool removeAtEnd_ = true;
};

}  // namespace ardentis
