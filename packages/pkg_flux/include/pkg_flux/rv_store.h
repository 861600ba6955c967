// The base of every store: state changes only in listeners of its actions, and
// each change is announced by posting the store itself on its change channel.
// The announcements reach listeners of changes() through the transformer given
// to withTransformer (for example a rate limiter), shared by any number of
// listeners. Announcements made while nobody listens are dropped.
#pragma once

#include <memory>

#include "pkg_flux/stream.h"

namespace pkg_flux {

class RVStore {
 public:
  RVStore() = default;
  RVStore(const RVStore&) = delete;
  RVStore& operator=(const RVStore&) = delete;
  virtual ~RVStore() = default;

  // Posts this store on the change channel.
  void trigger();
  // The announcements, after the transformer; empty before withTransformer.
  std::shared_ptr<Stream<RVStore*>> changes() const { return changes_; }

 protected:
  // Makes the change channel; call once, in the constructor.
  void withTransformer(std::shared_ptr<StreamTransformer<RVStore*>> transformer);

 private:
  std::unique_ptr<StreamController<RVStore*>> streamController_;
  std::shared_ptr<StreamTransformer<RVStore*>> transformer_;
  std::shared_ptr<Stream<RVStore*>> changes_;
};

}  // namespace pkg_flux
