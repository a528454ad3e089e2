// The game record file: one JSON object with "version" "1.0", the time of the
// save as "updated_at" and the "games" array, laid out as pretty_json.h says.
// Read back, the file's records are found in the shapes for_each_record
// accepts; anything else is an empty log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tallyhall {

// The record file's name in the store's directory.
inline constexpr const char* kRecordFileName = "matchup_history.json";

// The nesting level at which a game record stands inside the record file.
inline constexpr int kGameLevel = 2;

// The file's whole text. `games` are the records' JSON texts, each written at
// kGameLevel. No line end follows the closing brace.
std::string record_file_text(std::string_view updated_at, const std::vector<std::string_view>& games);

// The JSON shapes that tell where a parsed record file keeps its records.
enum class JsonShape { kObject, kArray, kOther };

// Hands each record of a parsed record file to `keep`, in order. An object
// keeps its records in its "games" member, an array is the record list
// itself; any other value, or a "games" member that is missing or not an
// array, holds none. Elements that are not objects are dropped.
//
// Json is the caller's value type, iterable over an array's elements;
// `shape(value)` gives a value's shape and `games(object)` the object's
// "games" member, or nullopt when it has none.
template <typename Json, typename ShapeOf, typename GamesOf, typename Keep>
void for_each_record(const Json& document, ShapeOf&& shape, GamesOf&& games, Keep&& keep) {
  std::optional<Json> records;
  switch (shape(document)) {
    case JsonShape::kObject:
      records = games(document);
      break;
    case JsonShape::kArray:
      records = document;
      break;
    case JsonShape::kOther:
      return;
  }
  if (!records || shape(*records) != JsonShape::kArray) return;
  for (const auto& element : *records)
    if (shape(element) == JsonShape::kObject) keep(element);
}

}  // namespace qv::tallyhall
