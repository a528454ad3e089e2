/*
 * Encodes bytes as base64 and wraps them in a data URI, either into a buffer the caller sizes or
 * into a new string. Each writer returns the end of what it wrote, so the pieces chain. The size
 * functions give exact lengths, so a buffer of data_uri_size is filled completely. Art files are
 * read whole, and a name holding NUL is refused.
 */
#include "api/data_uri.h"

#include "common/atomic_file.h"

namespace qv::api {

namespace {

constexpr std::string_view kScheme = "data:", kBase64Marker = ";base64,";

char* put(std::string_view text, char* out) { return out + text.copy(out, text.size()); }

}  // namespace

// Each started group of 3 bytes becomes 4 characters: 4 bytes give (4+2)/3*4 = 8.
std::size_t base64_size(std::size_t byte_count) { return (byte_count + 2) / 3 * 4; }

char* write_base64(std::string_view bytes, char* out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    const unsigned n = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
    out[0] = kAlphabet[(n >> 18) & 63];
    out[1] = kAlphabet[(n >> 12) & 63];
    out[2] = kAlphabet[(n >> 6) & 63];
    out[3] = kAlphabet[n & 63];
    out += 4;
  }
  // One leftover byte gives two characters and "==", two give three characters and "=".
  const std::size_t rest = bytes.size() - whole;
  if (rest > 0) {
    unsigned n = unsigned{in[whole]} << 16;
    if (rest == 2) n |= unsigned{in[whole + 1]} << 8;
    out[0] = kAlphabet[(n >> 18) & 63];
    out[1] = kAlphabet[(n >> 12) & 63];
    out[2] = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out[3] = '=';
    out += 4;
  }
  return out;
}

std::string base64(std::string_view bytes) {
  std::string out(base64_size(bytes.size()), '\0');
  write_base64(bytes, out.data());
  return out;
}

std::size_t data_uri_size(std::string_view mime, std::size_t byte_count) {
  return kScheme.size() + mime.size() + kBase64Marker.size() + base64_size(byte_count);
}

char* write_data_uri(std::string_view mime, std::string_view bytes, char* out) {
  return write_base64(bytes, put(kBase64Marker, put(mime, put(kScheme, out))));
}

std::string data_uri(std::string_view mime, std::string_view bytes) {
  std::string out(data_uri_size(mime, bytes.size()), '\0');
  write_data_uri(mime, bytes, out.data());
  return out;
}

// True only when the name has no NUL and read_whole_file returns an empty result.
bool read_art_file(const std::string& file_name, std::string& bytes) {
  // A name holding a NUL byte names no file (the system would read it cut short).
  return file_name.find('\0') == std::string::npos && read_whole_file(file_name, bytes).empty();
}

std::string file_data_uri(const std::string& file_name, std::string_view mime) {
  std::string bytes;
  if (!read_art_file(file_name, bytes)) return "";
  return data_uri(mime, bytes);
}

}  // namespace qv::api
