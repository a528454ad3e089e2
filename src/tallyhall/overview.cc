/*
 * Builds the dashboard figures from a span of games. compute_overview collects the positions of
 * games inside the cutoff window and orders them newest first by their date text. The streak and
 * the daily chart read every stored game instead. The window positions feed the win and loss
 * counts, match results, deck rows, most faced opponent, best and worst pairings and the recent
 * list. The helpers share no state: each takes the span and a position list and fills the returned
 * OverviewFigures, whose `decks` must be settled before `top_decks` points into it.
 */
#include "tallyhall/overview.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "tallyhall/time_windows.h"

namespace qv::tallyhall {

namespace {

using namespace std::chrono;

// Positions of `all` newest first; games with equal dates keep store order.
std::vector<size_t> newest_first(std::span<const GameFacts> all, std::vector<size_t> positions) {
  // Dates are compared with >, as text, so an empty date sorts after every dated game and the
  // order follows the written characters rather than any time zone.
  std::stable_sort(positions.begin(), positions.end(),
                   [&](size_t a, size_t b) { return all[a].date > all[b].date; });
  return positions;
}

Streak current_streak(std::span<const GameFacts> all, const std::vector<size_t>& newest) {
  Streak streak;
  for (size_t i : newest) {
    // Only wins and losses count; any other outcome is stepped over without ending the streak,
    // e.g. newest X, then L, L, W gives 'L' with a count of 2.
    char kind = all[i].result == Outcome::kWin ? 'W' : all[i].result == Outcome::kLoss ? 'L' : 0;
    if (kind == 0) continue;
    // The newest decided game fixes the kind; the first game of the other kind stops the run.
    if (streak.kind == 0) streak.kind = kind;
    if (kind != streak.kind) break;
    ++streak.count;
  }
  return streak;
}

std::vector<DayRow> daily_chart(std::span<const GameFacts> all, long long daily_window,
                                year_month_day today) {
  // A zero or negative window yields no chart and skips the range check below.
  if (daily_window <= 0) return {};
  const sys_days last{today};
  // Python's dates begin at 0001-01-01: a chart reaching further back overflows.
  const long long days_since_first = (last - sys_days{year{1} / January / 1}).count();
  // Worked case: today 0001-01-10 gives 9 days since the first, so a window of 10 reaches exactly
  // 0001-01-01 and 11 throws.
  if (daily_window - 1 > days_since_first) throw std::overflow_error("date value out of range");
  const sys_days first = last - days{daily_window - 1};
  std::vector<DayRow> rows(static_cast<size_t>(daily_window));
  // Rows are filled with consecutive days before counting, so days without games still appear with
  // zero counts.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].day = year_month_day{first + days{static_cast<long>(i)}};
  for (const GameFacts& game : all) {
    if (game.date.empty()) continue;
    auto day = calendar_day(game.date);
    // Games whose date text yields no calendar day are left out of the chart only; they still
    // count in the window.
    if (!day) continue;
    sys_days when{*day};
    // Days after today are counted but never shown.
    if (when < first || when > last) continue;
    // The index is the day's offset from the first row, within the rows because of the range test
    // above.
    DayRow& row = rows[static_cast<size_t>((when - first).count())];
    ++row.games;
    if (game.result == Outcome::kWin) ++row.wins;
  }
  return rows;
}

void count_matches(std::span<const GameFacts> all, const std::vector<size_t>& window, OverviewFigures& out) {
  std::map<int, std::pair<int, int>> matches;  // match -> wins, losses
  for (size_t i : window) {
    const GameFacts& game = all[i];
    // Games without a match id count toward the window totals only.
    if (game.match == kNoMatch) continue;
    if (game.result == Outcome::kWin) ++matches[game.match].first;
    if (game.result == Outcome::kLoss) ++matches[game.match].second;
  }
  for (const auto& [match, score] : matches) {
    // A match with equal wins and losses, such as 1–1, adds to neither count.
    if (score.first > score.second) ++out.match_wins;
    if (score.second > score.first) ++out.match_losses;
  }
}

void tally_decks(std::span<const GameFacts> all, const std::vector<size_t>& window, LabelId unknown,
                 OverviewFigures& out) {
  std::vector<DeckRow> decks;
  std::map<std::pair<LabelId, LabelId>, size_t> where;
  for (size_t i : window) {
    const GameFacts& game = all[i];
    // Games with the unknown archetype, or an ungroupable archetype or format, make no deck row.
    if (game.your_archetype == unknown || game.your_archetype == kUngroupable || game.your_format == kUngroupable)
      continue;
    // `where` maps each archetype and format pair to its row's position, so rows stay in first-met
    // order, which is newest first because the window is.
    auto [it, is_new] = where.try_emplace({game.your_archetype, game.your_format}, decks.size());
    if (is_new) {
      DeckRow& deck = decks.emplace_back();
      deck.your_archetype = game.your_archetype;
      deck.your_format = game.your_format;
    }
    if (game.result == Outcome::kWin) ++decks[it->second].wins;
    if (game.result == Outcome::kLoss) ++decks[it->second].losses;
  }
  // Rows whose games() is zero are dropped before ranking; `ranked` then holds pointers into
  // out.decks, so out.decks must not change size after this point.
  std::erase_if(decks, [](const DeckRow& deck) { return deck.games() == 0; });
  out.decks = std::move(decks);

  // Adapts a deck row to sort_by_games_then_rate while remembering its position, which is what
  // top_decks stores.
  struct Ranked {
    size_t position;
    const DeckRow* deck;
    int games() const { return deck->games(); }
    double win_rate() const { return deck->win_rate(); }
  };
  std::vector<Ranked> ranked;
  for (size_t i = 0; i < out.decks.size(); ++i) ranked.push_back({i, &out.decks[i]});
  sort_by_games_then_rate(ranked);
  for (size_t i = 0; i < ranked.size() && i < kTopDecks; ++i) out.top_decks.push_back(ranked[i].position);
}

std::optional<OpponentRow> most_faced(std::span<const GameFacts> all, const std::vector<size_t>& window,
                                      LabelId unknown) {
  std::vector<OpponentRow> opponents;
  std::map<std::pair<LabelId, LabelId>, size_t> where;
  for (size_t i : window) {
    const GameFacts& game = all[i];
    // Same skip rule as for decks but on the opponent's archetype; every result counts, undecided
    // ones included.
    if (game.opp_archetype == unknown || game.opp_archetype == kUngroupable || game.your_format == kUngroupable)
      continue;
    auto [it, is_new] = where.try_emplace({game.opp_archetype, game.your_format}, opponents.size());
    if (is_new) opponents.push_back(OpponentRow{game.opp_archetype, game.your_format});
    ++opponents[it->second].games;
  }
  if (opponents.empty()) return std::nullopt;
  const OpponentRow* best = &opponents.front();
  for (const OpponentRow& row : opponents) {
    // The strict comparison keeps the earlier row on a tie, i.e. the opponent met most recently.
    if (row.games > best->games) best = &row;
  }
  return *best;
}

void best_and_worst(std::span<const GameFacts> all, const std::vector<size_t>& window,
                    const OverviewRequest& request, OverviewFigures& out) {
  // The window's games are copied, newest first, into a contiguous vector for aggregate_matchups.
  std::vector<GameFacts> games;
  games.reserve(window.size());
  for (size_t i : window) games.push_back(all[i]);
  std::vector<MatchupRow> rows = aggregate_matchups(games);
  // Pairings with the unknown label on either side or fewer than min_games_for_best games cannot
  // be best or worst.
  std::erase_if(rows, [&](const MatchupRow& row) {
    return row.your_archetype == request.unknown || row.opp_archetype == request.unknown ||
           row.games() < request.min_games_for_best;
  });
  if (rows.empty()) return;
  const MatchupRow* best = &rows.front();
  const MatchupRow* worst = &rows.front();
  for (const MatchupRow& row : rows) {
    double rate = row.win_rate();
    // On equal rates the pairing with more games is taken for both best and worst, so when all
    // rates are equal one row is chosen for both.
    if (rate > best->win_rate() || (rate == best->win_rate() && row.games() > best->games())) best = &row;
    if (rate < worst->win_rate() || (rate == worst->win_rate() && row.games() > worst->games())) worst = &row;
  }
  out.best = *best;
  // Only archetypes are compared, so the same pairing in another format also leaves `worst` empty.
  if (worst->your_archetype != best->your_archetype || worst->opp_archetype != best->opp_archetype)
    out.worst = *worst;
}

}  // namespace

OverviewFigures compute_overview(const OverviewRequest& request) {
  std::span<const GameFacts> all = request.all;
  OverviewFigures out;

  std::vector<size_t> window;
  window.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    if (in_window(all[i], request.cutoff)) window.push_back(i);
  }
  window = newest_first(all, std::move(window));

  std::vector<size_t> everything(all.size());
  for (size_t i = 0; i < all.size(); ++i) everything[i] = i;
  // The streak is built over every stored game, newest first, whatever the cutoff.
  out.streak = current_streak(all, newest_first(all, std::move(everything)));
  out.daily = daily_chart(all, request.daily_window, request.today);

  for (size_t i : window) {
    if (all[i].result == Outcome::kWin) ++out.window_wins;
    if (all[i].result == Outcome::kLoss) ++out.window_losses;
  }
  count_matches(all, window, out);
  tally_decks(all, window, request.unknown, out);
  out.most_faced = most_faced(all, window, request.unknown);
  best_and_worst(all, window, request, out);

  // A negative limit drops that many of the oldest, as a slice would.
  long long size = static_cast<long long>(window.size());
  long long limit = request.recent_limit < 0 ? std::max(0LL, size + request.recent_limit)
                                             : std::min(size, request.recent_limit);
  // Example: with 4 window games, a limit of -1 keeps the 3 newest and a limit of 10 keeps all 4.
  out.recent.assign(window.begin(), window.begin() + limit);
  return out;
}

}  // namespace qv::tallyhall
