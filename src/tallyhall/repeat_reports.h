// A game reported again: the game client may announce the end of one game
// twice, so a report that names the match and the game index of a stored game
// is dropped, whatever its result. Only a report that names both can be
// recognised; one that lacks either is always a new game.
#pragma once

namespace qv::tallyhall {

// Whether a report is a repeat of one of the `stored` games, scanned in order.
// `same_game(game)` tells whether a stored game has the report's match and
// game index. The ids stay the caller's: they are the interpreter's values,
// compared by its ==, which may run code and may fail, so the comparison is
// a callback, made game by game, the scan stopping at the first repeat and an
// error of the comparison ending it right there.
template <typename StoredGames, typename SameGame>
bool is_repeat_report(bool names_match_and_index, StoredGames&& stored, SameGame&& same_game) {
  if (!names_match_and_index) return false;
  for (auto&& game : stored) {
    if (same_game(game)) return true;
  }
  return false;
}

}  // namespace qv::tallyhall
