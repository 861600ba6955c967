#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ardentis {

class PageImageFolder;

// Deletes page images on a thread of its own, so that whoever hands them in
// (the window thread) only passes their paths on, however many there are and
// however slow the disk is. Lists go in the order handed in; only images the
// folder owns (PageImageFolder::owns) are touched. Paths handed in must be
// ones nothing reads any more: names are never given twice
// (PageImageNames), so a late deletion never meets a newer image.
class PageImageDeleter {
 public:
  // Deletes one file; a file already gone is no error. Tests hand in a slow
  // or counting one.
  using Unlink = std::function<std::error_code(const std::string& path)>;
  using OnFailure = std::function<void(const std::string& image, std::error_code error)>;

  // `folder` must outlive the deleter.
  explicit PageImageDeleter(const PageImageFolder& folder, Unlink unlink = {},
                            OnFailure onFailure = {});
  // Deletes everything handed in, then ends its thread. When the folder goes
  // whole with its own end, abandons instead: the images go with it.
  ~PageImageDeleter();
  PageImageDeleter(const PageImageDeleter&) = delete;
  PageImageDeleter& operator=(const PageImageDeleter&) = delete;

  // Returns at once; the images go after those handed in before.
  void remove(std::vector<std::string> images);
  // Every file in the folder, listed when its turn comes: also images no
  // list holds, such as those of a batch cut short.
  void clear();
  // Waits until everything handed in so far is deleted.
  void drain();
  // Deletes nothing more after the image in hand: for an end where the
  // whole folder goes anyway.
  void abandon();

 private:
  struct Job {
    std::vector<std::string> images;
    bool everything = false;
  };

  void loop();
  void work(const Job& job) const;
  void add(Job job);

  const PageImageFolder& folder_;
  Unlink unlink_;
  OnFailure onFailure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool working_ = false;
  bool ending_ = false;
  std::atomic<bool> abandoned_ = false;
  std::thread thread_;
};

}  // namespace ardentis
