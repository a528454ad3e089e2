#include "watchers/text_log_tail.h"

#include <string_view>

#include "watchers/line_breaks.h"

namespace qv::watchers {

void TextLogTail::restart(const std::string& path, std::int64_t offset, const FileIdentity& identity) {
  path_ = path;
  identity_ = identity;
  kept_from_ = offset;
  kept_.clear();
}

TextLogTail::Plan TextLogTail::plan(const std::string& path, std::int64_t offset, const FileState& now) {
  Plan plan;
  const bool same_file = path == path_ && now.identity == identity_;
  if (path == path_ && !same_file) {
    plan.restart = true;  // replaced: the new file's bytes are all new
  } else if (now.size < offset) {
    plan.restart = true;  // truncated
  }
  if (plan.restart) offset = 0;
  const bool keeps_line = !plan.restart && same_file && offset == kept_from_ &&
                          now.size >= offset + static_cast<std::int64_t>(kept_.size());
  if (!keeps_line) restart(path, offset, now.identity);
  const std::int64_t read_from = offset + static_cast<std::int64_t>(kept_.size());
  if (now.size > read_from) plan.read_from = read_from;
  return plan;
}

std::string TextLogTail::take(std::string_view read) {
  const std::size_t old = kept_.size();
  kept_.append(read);
  // The kept bytes hold no complete line end, but the last two may begin one
  // that the new bytes finish; earlier bytes need no second look.
  const std::size_t from = old >= 2 ? old - 2 : 0;
  const std::size_t found = complete_lines_length(std::string_view(kept_).substr(from));
  const std::size_t complete = found ? from + found : 0;
  std::string lines = std::move(kept_);
  kept_.assign(lines, complete);
  lines.resize(complete);
  kept_from_ += static_cast<std::int64_t>(complete);
  return lines;
}

}  // namespace qv::watchers
