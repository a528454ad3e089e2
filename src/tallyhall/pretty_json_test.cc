#include "tallyhall/pretty_json.h"

#include <gtest/gtest.h>

#include "tallyhall/record_file.h"

namespace qv::tallyhall {
namespace {

// `text` laid out with the platform's line end, as the writer lays it out.
std::string with_line_ends(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out.append(kLineEnd);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x1f\x7f", "\"\\u001f\x7f\""},
      {"Jötunn — ⚔ 🃏", "\"Jötunn — ⚔ 🃏\""},
      {"", "\"\""},
      // Lone surrogates as surrogatepass bytes become escapes; U+D7FF and
      // U+E000 around them are ordinary characters.
      {"a\xed\xa0\x80" "b\xed\xbf\xbf", "\"a\\ud800b\\udfff\""},
      {"\xed\x9f\xbf\xee\x80\x80", "\"\xed\x9f\xbf\xee\x80\x80\""},
      {"cut \xed\xa0", "\"cut \xed\xa0\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_json_string(out, c.in);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

TEST(JsonText, EscapesLoneSurrogatesOnly) {
  EXPECT_EQ(escape_lone_surrogates("[\"\xed\xb3\xbf\", \"\xed\x9f\xbf\"]"), "[\"\\udcff\", \"\xed\x9f\xbf\"]");
  EXPECT_EQ(escape_lone_surrogates("{}"), "{}");
}

TEST(PrettyJsonWriter, LaysOutNestedValuesLikePythonsIndentTwo) {
  std::string out;
  PrettyJsonWriter json(out, 0);
  json.begin_object();
  json.name("a");
  json.raw("1");
  json.name("empty_list");
  json.begin_array();
  json.end_array();
  json.name("empty_dict");
  json.begin_object();
  json.end_object();
  json.name("list");
  json.begin_array();
  json.string("x");
  json.begin_object();
  json.name("k");
  json.raw("null");
  json.end_object();
  json.end_array();
  json.end_object();
  EXPECT_EQ(out, with_line_ends("{\n  \"a\": 1,\n  \"empty_list\": [],\n  \"empty_dict\": {},\n  \"list\": [\n"
                                 "    \"x\",\n    {\n      \"k\": null\n    }\n  ]\n}"));
}

TEST(PrettyJsonWriter, StartsDeeperWhenTold) {
  std::string out;
  PrettyJsonWriter json(out, kGameLevel);
  json.begin_object();
  json.name("result");
  json.string("win");
  json.end_object();
  EXPECT_EQ(out, with_line_ends("{\n      \"result\": \"win\"\n    }"));
}

TEST(RecordFile, HoldsVersionUpdateTimeAndGames) {
  EXPECT_EQ(record_file_text("2026-01-02T03:04:05+00:00", {}),
            with_line_ends("{\n  \"version\": \"1.0\",\n  \"updated_at\": \"2026-01-02T03:04:05+00:00\",\n"
                           "  \"games\": []\n}"));
  // Games come already written (with their own line ends) and are placed as they are.
  std::string game = "{\n      \"result\": \"win\"\n    }";
  EXPECT_EQ(record_file_text("t", {game, game}),
            with_line_ends("{\n  \"version\": \"1.0\",\n  \"updated_at\": \"t\",\n  \"games\": [\n    ") + game +
                with_line_ends(",\n    ") + game + with_line_ends("\n  ]\n}"));
}

}  // namespace
}  // namespace qv::tallyhall
