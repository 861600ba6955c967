/*
 * Maps an application to the port its connector listens on and to its printable name; unknown
 * values give 0 and an empty string.
 */
#include "pkg_sql_socket_connection/sql_application_ports.h"

namespace pkg_sql_socket_connection {

int port(SqlApplicationPorts application) {
  switch (application) {
    case SqlApplicationPorts::example:
      return 10980;
  }
  return 0;
}

std::string toString(SqlApplicationPorts application) {
  switch (application) {
    case SqlApplicationPorts::example:
      return "SqlApplicationPorts.example";
  }
  return {};
}

}  // namespace pkg_sql_socket_connection
