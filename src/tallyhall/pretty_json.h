// Pretty JSON text in the layout the record file uses: two spaces of indent
// per level, every member and element on a line of its own, ": " after names,
// "," closing every line but the last of its level, empty containers as "[]"
// and "{}", and text outside ASCII written as itself. This is byte for byte
// what Python's json.dumps(value, indent=2, ensure_ascii=False) writes, with
// the platform's line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::tallyhall {

// The platform's text line end, as a file written in text mode has it.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// Appends `utf8` as a JSON string: quotes around it, the quotation mark, the
// backslash and the control characters escaped, everything else as it is.
// Lone surrogates, which UTF-8 cannot hold, may come as the three bytes that
// Python's "surrogatepass" gives them (ED A0..BF xx); they are written as
// \u escapes, which JSON readers turn back into the same text.
void append_json_string(std::string& out, std::string_view utf8);

// JSON text with its lone surrogates ("surrogatepass" bytes, which can only
// stand inside strings) written as \u escapes; the rest unchanged.
std::string escape_lone_surrogates(std::string_view json_text);

// Streams one JSON value into `out`. `level` is the nesting level the value
// starts at, so a value written at level 2 can be placed as an element of an
// array that sits inside an object.
class PrettyJsonWriter {
 public:
  PrettyJsonWriter(std::string& out, int level) : out_(out), base_level_(level) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // A member name; the member's value follows.
  void name(std::string_view utf8);
  void string(std::string_view utf8);
  // A value already in its JSON form: a number, true, false, null, or a value
  // that another writer wrote at the nesting level this one has reached.
  void raw(std::string_view text);

 private:
  void open(char bracket);
  void close(char bracket);
  void before_value();
  void new_line(size_t level);

  std::string& out_;
  int base_level_;
  std::vector<size_t> counts_;  // items written so far in each open container
  bool after_name_ = false;
};

}  // namespace qv::tallyhall
