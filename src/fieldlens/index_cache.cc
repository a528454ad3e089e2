#include "fieldlens/index_cache.h"

namespace qv::fieldlens {

bool is_fresh(double fetched_at, double now, double ttl_s) {
  const double age = now - fetched_at;
  return age >= 0 && age < ttl_s;
}

std::string cache_file_text(std::string_view fetched_at_json, std::string_view index_json) {
  std::string text = "{\"_fetched_at\": ";
  text += fetched_at_json;
  text += ", \"index\": ";
  text += index_json;
  text += "}";
  return text;
}

}  // namespace qv::fieldlens
