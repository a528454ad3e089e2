#include "tallyhall/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::tallyhall {
namespace {

// A parsed JSON value, as much of one as the record shapes look at.
struct Json {
  JsonShape shape = JsonShape::kOther;
  std::string name;         // a record's name in the expectations
  std::vector<Json> items;  // an array's elements
  std::vector<Json> games;  // an object's "games" member, when it has one

  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
};

Json record(std::string name) { return {JsonShape::kObject, std::move(name), {}, {}}; }
Json other() { return {}; }
Json array(std::vector<Json> items) { return {JsonShape::kArray, "", std::move(items), {}}; }
Json with_games(Json games) { return {JsonShape::kObject, "", {}, {std::move(games)}}; }

std::vector<std::string> records_of(const Json& document) {
  std::vector<std::string> kept;
  for_each_record(
      document, [](const Json& value) { return value.shape; },
      [](const Json& object) { return object.games.empty() ? std::nullopt : std::optional<Json>(object.games[0]); },
      [&](const Json& element) { kept.push_back(element.name); });
  return kept;
}

TEST(RecordFile, AcceptsAnObjectWithGamesOrABareListOfObjects) {
  const struct {
    const char* what;
    Json document;
    std::vector<std::string> records;
  } cases[] = {
      {"the saved shape", with_games(array({record("a"), record("b")})), {"a", "b"}},
      {"a bare list", array({record("a"), record("b")}), {"a", "b"}},
      {"elements that are not objects are dropped", array({other(), record("a"), array({}), record("b")}),
       {"a", "b"}},
      {"the same in the games member", with_games(array({record("a"), other()})), {"a"}},
      {"an object without games", record("lone"), {}},
      {"a games member that is not a list", with_games(record("a")), {}},
      {"a games member that is null or a number", with_games(other()), {}},
      {"an empty list", array({}), {}},
      {"a number, a text or null", other(), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(records_of(c.document), c.records) << c.what;
}

}  // namespace
}  // namespace qv::tallyhall
