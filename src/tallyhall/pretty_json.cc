#include "tallyhall/pretty_json.h"

namespace qv::tallyhall {

void append_json_string(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t plain_from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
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
