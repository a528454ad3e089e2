#include "tallyhall/signature_cards.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::tallyhall {
namespace {

struct Entry {
  std::string name;
  std::vector<std::string> cards;
};
using Catalogue = std::vector<std::vector<Entry>>;

// Reads entries as the binding does, noting each entry it is asked about.
struct Reader {
  std::string wanted;
  std::vector<std::string> read;

  bool names_archetype(const Entry& entry) {
    read.push_back(entry.name);
    return entry.name == wanted;
  }
  std::optional<std::string> first_card(const Entry& entry) {
    if (entry.cards.empty()) return std::nullopt;
    return entry.cards.front();
  }
  bool is_empty(const std::string& card) { return card.empty(); }
};

TEST(SignatureCards, FirstCardOfTheFirstEntryThatListsAny) {
  struct Case {
    const char* what;
    Catalogue catalogue;
    std::string card;
  } cases[] = {
      {"first match", {{{"burn", {"Bolt", "Guide"}}, {"burn", {"Rift"}}}}, "Bolt"},
      {"no match", {{{"tron", {"Karn"}}}}, ""},
      {"an entry without cards is passed over", {{{"burn", {}}, {"burn", {"Rift"}}}}, "Rift"},
      {"a later list supplies the card", {{{"burn", {}}}, {{"tron", {"Karn"}}, {"burn", {"Skewer"}}}}, "Skewer"},
      {"an empty first card ends its list only", {{{"burn", {""}}, {"burn", {"Rift"}}}, {{"burn", {"Bolt"}}}},
       "Bolt"},
      {"an empty first card stands when no later list has one", {{{"burn", {""}}}, {{"tron", {"Karn"}}}}, ""},
  };
  for (const Case& c : cases) {
    Reader reader{"burn", {}};
    EXPECT_EQ(first_signature_card(c.catalogue, reader, std::string()), c.card) << c.what;
  }
}

TEST(SignatureCards, ReadsNoEntryBeyondTheOneThatSuppliesTheCard) {
  Catalogue catalogue = {{{"tron", {"Karn"}}, {"burn", {"Bolt"}}, {"elves", {"Llanowar"}}}, {{"burn", {"Rift"}}}};
  Reader reader{"burn", {}};
  EXPECT_EQ(first_signature_card(catalogue, reader, std::string()), "Bolt");
  EXPECT_EQ(reader.read, (std::vector<std::string>{"tron", "burn"}));
}

}  // namespace
}  // namespace qv::tallyhall
