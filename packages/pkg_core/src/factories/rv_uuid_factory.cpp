/*
 * Makes random UUIDs with libuuid and returns each as 36 lowercase characters, through one shared
 * instance built on first use.
 */
#include "pkg_core/rv_uuid_factory.h"

#include <uuid/uuid.h>

namespace pkg_core {

const RVUuidFactory& RVUuidFactory::instance() {
  static const RVUuidFactory factory;
  return factory;
}

std::string RVUuidFactory::newUuid() const {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace pkg_core
