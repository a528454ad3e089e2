// A shell-style wildcard over file names with the interpreter's fnmatch
// meaning, for the wildcards made of literal characters, "*" and "?" only
// (the per-match log pattern is one). Names and patterns are compared as
// code points, the way the interpreter compares the decoded texts; on Windows
// both are first lower-cased as os.path.normcase does there, so case does not
// count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::watchers {

class FileNameWildcard {
 public:
  // The wildcard of `pattern` (UTF-8), or nothing when it holds a bracket
  // expression, whose set syntax this class leaves to the interpreter.
  static std::optional<FileNameWildcard> parse(std::string_view pattern);

  // Whether the whole of `name` (file-system bytes) matches.
  bool matches(std::string_view name) const;

  // Wildcards that start with "." also list hidden names.
  bool lists_hidden() const { return !pattern_.empty() && pattern_[0] == U'.'; }

 private:
  explicit FileNameWildcard(std::u32string pattern);
  std::u32string pattern_;
  // The literal ASCII text before the first and after the last wildcard: a
  // cheap first test that most names fail or pass at once.
  std::string head_, tail_;
};

// The code points of file-system bytes decoded as UTF-8 the way the
// interpreter decodes file names: each byte of an invalid sequence becomes
// the lone surrogate U+DC80 + (byte - 0x80).
std::u32string decode_file_name(std::string_view bytes);

}  // namespace qv::watchers
