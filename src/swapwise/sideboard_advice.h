// Sideboard advice for the next game, from the deck lists to the notes: which
// rows take part, when the advice stops early, which profile it reads, how
// each card's score starts, which sideboard cards may enter, and the notes.
//
// Everything the advice knows about the cards, the ratings and the opponent
// comes from an AdviceSource, asked for one fact at a time when a step needs
// it. The order of those questions is part of the contract: behind them the
// source calls the card index and the rules-text store, and reads the
// caller's own dictionaries, in the order the answer has always made them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swapwise/advice_notes.h"
#include "swapwise/card_roles.h"
#include "swapwise/census_view.h"
#include "swapwise/game_plan.h"
#include "swapwise/opponent_census.h"
#include "swapwise/swap_plan.h"

namespace qv::swapwise {

// A deck row that takes part in the advice (one holding at least one copy).
// Rows are numbered main deck first, then sideboard, each in list order; the
// swaps and dead cards name rows by these numbers.
using DeckRowId = int;

struct DeckRowCounts {
  int main = 0;
  int side = 0;
};

// A tunable number as the source read it: its value, and its text as a note
// prints it.
struct Tunable {
  double value = 0;
  std::string text;
};

// The re-pick's limits, with the text of the most swaps shown for its note.
struct SwapLimits {
  SwapRules rules;
  std::string max_swaps_text;
};

// The cards, ratings and opponent profile of one call. Calls are made on the
// caller's thread, one at a time; an exception from any of them ends the
// advice and passes through unchanged.
class AdviceSource {
 public:
  virtual ~AdviceSource() = default;

  // ---- the deck lists and the plays
  // Takes the rows of both lists that hold at least one copy. Asked first.
  virtual DeckRowCounts take_deck_rows() = 0;
  // Whether a profile was handed in at all (an empty one counts).
  virtual bool profile_handed_in() = 0;
  virtual long long play_count() = 0;
  virtual Tunable min_opp_cards() = 0;

  // ---- what is known about the cards
  // Asks for the rules text of every name of the call (main rows, side rows,
  // plays) at once, then takes the set's ratings.
  virtual void load_card_data() = 0;
  virtual const ResolvedCard& card(DeckRowId row) = 0;
  // The rules text of the row's card; nullptr when the store holds none.
  virtual const CardMeta* rules_text(DeckRowId row) = 0;
  // The row's copies, from the count taken with the rows.
  virtual long long copies(DeckRowId row) = 0;
  // The row's copies, its count read from the row again: the game plan counts
  // the rows as they are when it is chosen.
  virtual long long recount(DeckRowId row) = 0;

  // ---- the opponent
  // Whether the profile handed in is one to read (it holds anything).
  virtual bool handed_in_profile_holds_data() = 0;
  // Profiles the opponent from the plays: the profile read from then on.
  virtual void profile_from_plays() = 0;
  // A new reader of the profile in use; each reader reads a field once.
  virtual std::unique_ptr<CensusView> read_profile() = 0;
  virtual SpeedThresholds speed_thresholds() = 0;

  // ---- ratings
  // Takes the player's colour-pair table, whose ratings weigh the scores.
  virtual void take_pair_table() = 0;
  // The card's games-in-hand win rate in the player's colour-pair table, when
  // the table has one (a rating of 0 included).
  virtual std::optional<double> pair_table_rating(DeckRowId row) = 0;
  // The card's rating in the set's table, when it has a true one.
  virtual std::optional<double> set_rating(DeckRowId row) = 0;
  virtual SwapLimits swap_limits() = 0;

  // ---- the answer
  // The swaps, close calls and dead cards, as soon as they are chosen: the
  // source writes its records of them before the notes read the profile again.
  virtual void picks_chosen(const SwapPlan& picks) = 0;
  virtual ShownCards shown_cards() = 0;
  // The name the opponent was identified by, when one was given.
  virtual std::optional<std::string> opponent_label() = 0;
  // The profile's observed-card count as text when it is below `floor`.
  virtual std::optional<std::string> observed_below(long long floor) = 0;
  // Whether the player's colour-pair table carries a label, whether it
  // holds any rating, and the label's text.
  virtual bool pair_table_labelled() = 0;
  virtual bool pair_table_rated() = 0;
  virtual std::string pair_table_label() = 0;
};

enum class AdviceStage {
  kTooFewPlays,  // stopped at the plays gate: no profile
  kUnprofiled,   // the profile carries no speed label
  kFull,
};

struct SideboardAdvice {
  AdviceStage stage = AdviceStage::kFull;
  long long plays = 0;                // kTooFewPlays: the plays counted
  std::string_view speed = "unknown"; // the opponent's speed label
  const GamePlan* plan = nullptr;     // kFull only
  SwapPlan picks;                     // kFull only
  std::vector<std::string> notes;
};

// A card's win-rate base when neither the player's colour-pair table nor the
// set's table rates it.
inline constexpr double kUnratedBase = 0.5;

// The advice, or nullopt when the main deck holds no copy of any card.
std::optional<SideboardAdvice> advise_sideboard(AdviceSource& source);

}  // namespace qv::swapwise
