/*
 * Runs one watcher cycle over a listing. Tailed entries are paired with listed names by stripping
 * the shared prefix, each timed log is judged new and fresh, or still worth tailing, and the kept
 * logs are reordered by their current times. The cycle then opens and announces them, retires the
 * tailed entries that none of them carry, and drains the kept logs last.
 */
#include "watchers/match_roster.h"

#include <string_view>
#include <unordered_map>

namespace qv::watchers {
namespace {

// The tailed entries by listed name; entries outside the listed directory
// (a watch directory that moved) are no listed log's.
std::unordered_map<std::string_view, std::size_t> tailed_by_name(
    const std::string& prefix, const std::vector<std::optional<std::string>>& tailed_paths) {
  std::unordered_map<std::string_view, std::size_t> by_name;
  for (std::size_t t = 0; t < tailed_paths.size(); ++t) {
    const std::optional<std::string>& path = tailed_paths[t];
    // A path not starting with `prefix` is skipped, so it pairs with no listed name and is later
    // retired; for duplicate names emplace keeps the first entry.
    if (path && path->compare(0, prefix.size(), prefix) == 0)
      by_name.emplace(std::string_view(*path).substr(prefix.size()), t);
  }
  return by_name;
}

// The logs that stay or become tailed, in listing order.
std::vector<KeptLog> logs_to_keep(const std::vector<ListedLog>& listed, const std::string& prefix,
                                  MatchBooks& books) {
  const double now = books.now();
  const TailLimits limits = books.limits();
  // Held as a local because the map's keys are views into these strings.
  const std::vector<std::optional<std::string>> tailed_paths = books.tailed_paths();
  const auto tailed = tailed_by_name(prefix, tailed_paths);
  std::vector<KeptLog> kept;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const ListedLog& log = listed[i];
    // A log with no readable time is not kept; if it was tailed, gather_stale finds it and it is
    // retired.
    if (!log.mtime) continue;
    auto it = tailed.find(log.name);
    if (it == tailed.end()) {
      if (is_freshly_written(now, *log.mtime, limits)) kept.push_back({i, std::nullopt});
      continue;
    }
    const std::size_t t = it->second;
    const std::optional<EndFlag> flag = books.end_flag(t);
    const std::optional<double> size = flag ? books.size_now(i) : std::nullopt;
    const std::optional<double> opened_at = books.opened_at(t);
    const TailVerdict verdict = judge_tailed_log(now, *log.mtime, flag, size, opened_at, limits);
    if (verdict.clear_end_flag) books.clear_end_flag(t);
    if (verdict.keep) kept.push_back({i, t});
  }
  return kept;
}

}  // namespace

void run_match_cycle(const std::vector<ListedLog>& listed, const std::string& prefix, MatchBooks& books) {
  if (listed.empty()) return;
  const std::vector<KeptLog> kept = logs_to_keep(listed, prefix, books);

  std::vector<std::optional<double>> mtimes;
  mtimes.reserve(kept.size());
  for (const KeptLog& log : kept) mtimes.push_back(books.mtime_now(log.listed));
  std::vector<KeptLog> ordered;
  ordered.reserve(kept.size());
  for (std::size_t i : oldest_first(mtimes)) ordered.push_back(kept[i]);

  for (const KeptLog& log : ordered) {
    // A failed open skips only the announcement; the log stays in `ordered` and is still drained
    // below.
    if (!books.is_tailed(log) && !books.open_tail(log)) continue;
    if (!books.is_announced(log)) books.announce(log);
  }

  const std::size_t stale = books.gather_stale(ordered);
  for (std::size_t s = 0; s < stale; ++s) {
    books.forget_tail(s);
    books.forget_opened_at(s);
    books.forget_end_flag(s);
    books.forget_announcement(s);
    books.queue_retired(s);
  }

  for (const KeptLog& log : ordered) books.drain(log);
}

}  // namespace qv::watchers
