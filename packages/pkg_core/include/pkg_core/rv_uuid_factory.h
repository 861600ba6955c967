#pragma once

#include "pkg_core/i_uuid_factory.h"

namespace pkg_core {

// Version-4 UUIDs in lower-case text form (8-4-4-4-12). Safe on any thread.
class RVUuidFactory : public IUuidFactory {
 public:
  static const RVUuidFactory& instance();
  std::string newUuid() const override;
};

}  // namespace pkg_core
