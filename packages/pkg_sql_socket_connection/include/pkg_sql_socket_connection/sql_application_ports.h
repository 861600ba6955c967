#pragma once

#include <string>

namespace pkg_sql_socket_connection {

// The port of each application that queries through the connector.
enum class SqlApplicationPorts { example };

int port(SqlApplicationPorts application);              // example: 10980
std::string toString(SqlApplicationPorts application);  // "SqlApplicationPorts.example"

}  // namespace pkg_sql_socket_connection
