// The game record file: one JSON object with "version" "1.0", the time of the
// save as "updated_at" and the "games" array, laid out as pretty_json.h says.
#pragma once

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

}  // namespace qv::tallyhall
