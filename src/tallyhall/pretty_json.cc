#include "tallyhall/pretty_json.h"

namespace qv::tallyhall {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The lone surrogate whose "surrogatepass" bytes start at `i`, or 0.
char32_t lone_surrogate_at(std::string_view text, size_t i) {
  // Needs three bytes; ED A0..BF followed by one more byte is the three-byte UTF-8 form of
  // U+D800..U+DFFF.
  if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xED) return 0;
  unsigned char b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
  if (b1 < 0xA0 || b1 > 0xBF) return 0;  // ED 80..9F starts an ordinary character
  // Example: ED A0 80 gives 0xD000 | 0x800 | 0 = 0xD800.
  return 0xD000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

void append_escape(std::string& out, char32_t code) {
  out.append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
}

}  // namespace

std::string escape_lone_surrogates(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size() + 16);
  for (size_t i = 0; i < json_text.size(); ++i) {
    if (char32_t code = lone_surrogate_at(json_text, i)) {
      append_escape(out, code);
      // Skips the two bytes the escape consumed.
      i += 2;
    } else {
      out.push_back(json_text[i]);
    }
  }
  return out;
}

void append_json_string(std::string& out, std::string_view utf8) {
  out.push_back('"');
  size_t plain_from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Other bytes stay in the pending plain run, copied in one append when an escape or the end is
    // reached.
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0xED) continue;
    if (c == 0xED) {
      char32_t code = lone_surrogate_at(utf8, i);
      if (!code) continue;
      out.append(utf8.substr(plain_from, i - plain_from));
      append_escape(out, code);
      i += 2;
      // The plain run resumes after the sequence's third byte.
      plain_from = i + 1;
      continue;
    }
    out.append(utf8.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
  }
  out.append(utf8.substr(plain_from));
  out.push_back('"');
}

void PrettyJsonWriter::new_line(size_t level) {
  out_.append(kLineEnd);
  out_.append(2 * level, ' ');
}

void PrettyJsonWriter::before_value() {
  if (after_name_) {
    after_name_ = false;
    return;
  }
  if (counts_.empty()) return;  // the outermost value
  // The first item of a container gets no comma.
  if (counts_.back()++ > 0) out_.push_back(',');
  new_line(base_level_ + counts_.size());
}

void PrettyJsonWriter::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  counts_.push_back(0);
}

void PrettyJsonWriter::close(char bracket) {
  size_t count = counts_.back();
  counts_.pop_back();
  // A container with items closes on its own line at the parent's indentation; an empty one stays
  // as [] or {}.
  if (count > 0) new_line(base_level_ + counts_.size());
  out_.push_back(bracket);
}

void PrettyJsonWriter::name(std::string_view utf8) {
  before_value();
  append_json_string(out_, utf8);
  out_.append(": ");
  after_name_ = true;
}

void PrettyJsonWriter::string(std::string_view utf8) {
  before_value();
  append_json_string(out_, utf8);
}

void PrettyJsonWriter::raw(std::string_view text) {
  before_value();
  out_.append(text);
}

}  // namespace qv::tallyhall
