/*
 * Opens libpq connections from parallel keyword and value arrays whose order decides which setting
 * wins, and trims libpq's messages for use in error texts.
 */
#include "platform/postgres_connection.h"

namespace vx {

std::string PgMessage(const char* message) {
  // Null becomes an empty text, since std::string must not be built from it.
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

PGconn* PgConnect(const std::string& connection, const std::string& password_file,
                  const char* application_name,
                  const std::vector<std::pair<const char*, const char*>>& defaults,
                  std::string* error) {
  // Keywords before "dbname" lose to what the connection string says, those after it win.
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : defaults) {
    keywords.push_back(keyword);
    values.push_back(value);
  }
  keywords.push_back("dbname");
  values.push_back(connection.c_str());
  keywords.push_back("fallback_application_name");
  values.push_back(application_name);
  // Without a file the keyword is left out, so libpq's own search for one applies.
  if (!password_file.empty()) {
    keywords.push_back("passfile");
    values.push_back(password_file.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // The final 1 makes libpq expand "dbname" as a whole connection string or URI.
  PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 1);
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) return conn;
  *error = conn != nullptr ? PgMessage(PQerrorMessage(conn)) : "out of memory";
  // Needed after a failed attempt too, and only once the message, which conn owns, is copied.
  PQfinish(conn);
  return nullptr;
}

}  // namespace vx
