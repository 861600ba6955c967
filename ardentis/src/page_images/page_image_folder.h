#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ardentis {

// Page images belong to the process that made them. Each process writes into
// a folder of its own, named after its process id and start time, inside the
// user's private folder; the folder goes when the process ends normally (it
// is renamed away at once and its files are deleted by a process of their
// own, which the end does not wait for). The folders of processes that no
// longer run are renamed away and removed on a thread of their own when the
// next process makes its folder, which is there at once; what that thread
// has not done by the end goes as the process's own folder does. Only images
// in this process's folder are deleted.
class PageImageFolder {
 public:
  // This process's folder under the private folder "ardentis", made on first
  // use (stale folders are cleared then); removed at exit. A use that throws
  // leaves it unmade: the next use tries again.
  static PageImageFolder& forThisProcess();

  // Removes one file or empty folder, following no link; one already gone is
  // no error. Tests hand in a slow or gated one.
  using Remove = std::function<std::error_code(const std::string& path)>;
  // Makes one folder of mode 0700, one already there being no error:
  // answers 0 or the system's error number. Tests hand in one that fails.
  using Make = std::function<int(const std::string& path)>;

  // This process's folder under `root` (created with its parents); the
  // stale folders there are cleared through `remove` away from the caller,
  // except when the folder cannot be made at first (a full disk): then on the
  // caller's thread until it can. Removed with everything in it by the
  // destructor. Throws PageImageFailure (folderNotCreated with the system's
  // error number as its figure) when the folder still cannot be made or is
  // not this user's.
  explicit PageImageFolder(const std::string& root, Remove remove = {}, Make make = {});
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

  // Removes the folders under root of processes that no longer run, each
  // renamed aside first; answers how many. Stops between two removals once
  // `stop` is set, handing the folders not yet removed to `left`.
  static int removeStale(const std::string& root, const Remove& remove = {},
                         const std::atomic<bool>* stop = nullptr,
                         std::vector<std::string>* left = nullptr);
  // The folder name of a process: "<pid>-<start time>", or "" when it is
  // not running.
  static std::string folderNameOf(long pid);

 private:
  std::string path_;
  bool removeAtEnd_ = true;
  // Clears the stale folders; asked to stop at the end, when what it has not
  // removed is in staleLeft_.
  std::thread staleRemoval_;
  std::atomic<bool> stopStaleRemoval_ = false;
  std::vector<std::string> staleLeft_;
};

}  // namespace ardentis
