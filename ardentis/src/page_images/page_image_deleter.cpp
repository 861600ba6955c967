/*
 * Runs a queue of deletion jobs on one worker thread. remove() and clear() both go through add(),
 * which queues a job and wakes loop(); that takes jobs from the front and has work() delete their
 * files. mutex_ guards the queue and the flags, and changed_ serves both the worker and those
 * waiting in drain().
 */
#include "page_images/page_image_deleter.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "page_images/page_image_folder.h"
#include "pkg_core/logging.h"

namespace ardentis {
namespace {

std::error_code unlinkFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  return error;
}

}  // namespace

// The thread is the last member declared, so it starts when the queue, mutex and flags it uses
// already exist.
PageImageDeleter::PageImageDeleter(const PageImageFolder& folder, Unlink unlink,
                                   OnFailure onFailure)
    : folder_(folder),
      unlink_(unlink ? std::move(unlink) : Unlink(unlinkFile)),
      onFailure_(std::move(onFailure)),
      thread_([this] { loop(); }) {}

PageImageDeleter::~PageImageDeleter() {
  // Thousands of images on a slow disk would hold the program's end.
  if (folder_.removedAtEnd()) abandon();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that the worker cannot miss it between checking its condition and
    // falling asleep.
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PageImageDeleter::remove(std::vector<std::string> images) {
  if (images.empty()) return;
  add({std::move(images), false});
}

void PageImageDeleter::clear() { add({{}, true}); }

void PageImageDeleter::add(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) return;
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void PageImageDeleter::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: the job in hand has already been popped.
  changed_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void PageImageDeleter::abandon() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
}

void PageImageDeleter::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || ending_; });
    // Ending only once all handed in is done: nothing is left for the exit.
    if (jobs_.empty()) return;
    const Job job = std::move(jobs_.front());
    jobs_.pop_front();
    working_ = true;
    // Unlocked during the deletion, so that add() and abandon() need not wait for the disk.
    lock.unlock();
    work(job);
    lock.lock();
    working_ = false;
    changed_.notify_all();
  }
}

void PageImageDeleter::work(const Job& job) const {
  // An exception leaving the thread's function would end the whole program.
  try {
    const std::vector<std::string> images = job.everything ? folder_.files() : job.images;
    for (const std::string& image : images) {
      // Read without the mutex, hence atomic; checked before each image, so abandon() also cuts a
      // long job short.
      if (abandoned_) return;
      if (!folder_.owns(image)) continue;
      const std::error_code error = unlink_(image);
      // A path listed twice is gone the second time.
      if (error && error != std::errc::no_such_file_or_directory && onFailure_) {
        onFailure_(image, error);
      }
    }
  } catch (const std::exception& e) {
    pkg_core::Logger("PageImageDeleter").severe("Deleting page images failed", e.what());
  } catch (...) {
    pkg_core::Logger("PageImageDeleter").severe("Deleting page images failed", "unknown failure");
  }
}

}  // namespace ardentis
