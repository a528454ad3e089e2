#include "tallyhall/record_file.h"

#include "tallyhall/pretty_json.h"

namespace qv::tallyhall {

std::string record_file_text(std::string_view updated_at, const std::vector<std::string_view>& games) {
  size_t size = 128 + updated_at.size();
  for (std::string_view game : games) size += game.size() + 2 * kGameLevel + 2;
  std::string text;
  text.reserve(size);
  PrettyJsonWriter doc(text, 0);
  doc.begin_object();
  doc.name("version");
  doc.string("1.0");
  doc.name("updated_at");
  doc.string(updated_at);
  doc.name("games");
  doc.begin_array();
  for (std::string_view game : games) doc.raw(game);
  doc.end_array();
  doc.end_object();
  return text;
}

}  // namespace qv::tallyhall
