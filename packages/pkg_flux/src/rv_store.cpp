/*
 * Connects a store's change channel to its transformer; until withTransformer has run, trigger()
 * does nothing.
 */
#include "pkg_flux/rv_store.h"

namespace pkg_flux {

void RVStore::withTransformer(std::shared_ptr<StreamTransformer<RVStore*>> transformer) {
  streamController_ = std::make_unique<StreamController<RVStore*>>();
  transformer_ = std::move(transformer);
  // bind() runs once here, so listeners share one transformed stream and its state.
  changes_ = BroadcastStream<RVStore*>::of(transformer_->bind(streamController_->stream()));
}

void RVStore::trigger() {
  if (streamController_) streamController_->add(this);
}

}  // namespace pkg_flux
