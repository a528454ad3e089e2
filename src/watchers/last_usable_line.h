// The last line of one kind in the replay window whose values can be used.
// The scan only notes where each line of the kind stands and keeps the last
// one's match at hand; checking a line (parsing its values) waits until the
// scan is over, and an earlier line is matched again and checked only when
// every later one fails. Most logs end in a usable line, so a 16 MB window
// costs one check, not one per line.
//
// A line may also be noted unmatched, as one that may be of the kind: it is
// matched only if the resolution comes to it, and passed over when it does
// not match after all.
//
// Match and Values are the caller's types (the binding's regex match and the
// values parsed from it); this file knows nothing of Python.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "watchers/line_breaks.h"

namespace qv::watchers {

template <typename Match>
class LastUsableLine {
 public:
  // A line of the kind, in window order.
  void seen(Match match, const LineSpan& span) {
    note(span);
    last_ = std::move(match);
  }

  // A line that may be of the kind, in window order, not matched yet.
  void may_be(const LineSpan& span) {
    note(span);
    last_.reset();
  }

  // The values of the last line that `use` accepts, or nullopt when none does
  // (or no line was seen). `use(match)` returns std::optional<Values>, nullopt
  // for a line it rejects; `rematch(span)` gives an earlier line's match
  // again, nullopt when it no longer matches. Exceptions of either propagate.
  template <typename Use, typename Rematch>
  auto resolve(Use&& use, Rematch&& rematch) const -> decltype(use(std::declval<const Match&>())) {
    if (!noted_) return std::nullopt;
    if (std::optional<Match> match = last_ ? last_ : rematch(last_span_))
      if (auto values = use(*match)) return values;
    for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) {
      std::optional<Match> match = rematch(*it);
      if (!match) continue;
      if (auto values = use(*match)) return values;
    }
    return std::nullopt;
  }

 private:
  void note(const LineSpan& span) {
    if (noted_) earlier_.push_back(last_span_);
    last_span_ = span;
    noted_ = true;
  }

  bool noted_ = false;
  std::optional<Match> last_;  // the last line's match, when it was matched
  LineSpan last_span_{};
  std::vector<LineSpan> earlier_;
};

}  // namespace qv::watchers
