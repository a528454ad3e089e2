#include "common/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool has_header(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return same_name(h.first, name); });
}

// A name or value that would end the header line early could smuggle in a
// header or a second request.
bool safe_header_text(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// What the answer has delivered so far, and when the connection last moved.
struct Exchange {
  HttpResponse response;
  bool in_headers = false;
  bool connected = false;
  Clock::time_point last_activity = Clock::now();
  curl_off_t sent = 0;
  long long max_body = kMaxAnswerBytes;
  bool body_too_large = false;
};

// Each status line starts the headers afresh, so an interim answer
// ("100 Continue") leaves nothing behind; lines after the blank line that ends
// the final headers are trailers, which are not headers of the answer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  exchange.last_activity = Clock::now();
  std::string_view line = trim_line_end({data, size * count});
  HttpResponse& response = exchange.response;
  if (line.substr(0, 5) == "HTTP/") {
    response.headers.clear();
    response.reason.clear();
    exchange.in_headers = true;
    // "HTTP/1.1 404 Not Found": the reason is everything after the code.
    auto code_start = line.find(' ');
    if (code_start != std::string_view::npos) {
      auto code_end = line.find(' ', code_start + 1);
      if (code_end != std::string_view::npos) {
        std::string_view reason = line.substr(code_end + 1);
        reason.remove_suffix(reason.size() - (reason.find_last_not_of(" \t") + 1));
        response.reason = reason;
      }
    }
    return size * count;
  }
  if (!exchange.in_headers) return size * count;
  if (line.empty()) {
    exchange.in_headers = false;
  } else if ((line[0] == ' ' || line[0] == '\t') && !response.headers.empty()) {
    response.headers.back().second += line;  // a folded continuation line
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  exchange.last_activity = Clock::now();
  std::string& body = exchange.response.body;
  if (static_cast<long long>(size * count) > exchange.max_body - static_cast<long long>(body.size())) {
    exchange.body_too_large = true;
    return 0;  // short: curl ends the transfer here
  }
  body.append(data, size * count);
  return size * count;
}

// Called once the connection (and its TLS) is up, just before the request
// goes out: the waits on the answer are counted from here.
int on_connected(void* user, char*, char*, int, int) {
  auto& exchange = *static_cast<Exchange*>(user);
  exchange.connected = true;
  exchange.last_activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (sent != exchange.sent) {
    exchange.sent = sent;
    exchange.last_activity = Clock::now();
  }
  return 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

HttpFailure transport(std::string reason) {
  return {HttpFailure::Kind::transport, std::move(reason)};
}

HttpFailure too_large(long long max_body) {
  return transport("answer larger than " + std::to_string(max_body) + " bytes");
}

// The failure as Python's socket layer words it where that is plain (a
// refused connection reads "[Errno 111] Connection refused"), else curl's own
// account of it.
HttpFailure failure_of(CURL* easy, CURLcode code, const char* detail) {
  if (code == CURLE_OPERATION_TIMEDOUT) return transport("timed out");
  long os_errno = 0;
  if (code == CURLE_COULDNT_CONNECT &&
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno) == CURLE_OK && os_errno != 0) {
    return transport("[Errno " + std::to_string(os_errno) + "] " + std::strerror(static_cast<int>(os_errno)));
  }
  std::string reason = detail[0] != '\0' ? detail : curl_easy_strerror(code);
  return transport(reason);
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::variant<HttpResponse, HttpFailure> http_send(const HttpRequest& request, const KeepWaiting& keep_waiting) try {
  init_curl_once();
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || !safe_header_text(name) || name.find(':') != std::string::npos ||
        !safe_header_text(value)) {
      return transport("invalid header " + name);
    }
  }

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return transport("cannot start an HTTP exchange");
  CURL* e = easy.get();

  // The caller's headers in their order. curl drops a header given as
  // "Name:" and sends an empty one as "Name;". Those that curl would add on
  // its own (Accept, and for a body Content-Type and Expect) are dropped
  // unless the caller gives them: the request carries only what the caller
  // asked for, plus Host and Content-Length.
  std::unique_ptr<curl_slist, ListDeleter> list;
  auto add = [&](const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return false;
    if (!list) list.reset(head);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    if (!add(value.empty() ? name + ";" : name + ": " + value)) return transport("out of memory");
  }
  for (const char* own : {"Accept", "Content-Type", "Expect"}) {
    if (!has_header(request.headers, own) && !add(std::string(own) + ":")) {
      return transport("out of memory");
    }
  }

  Exchange exchange;
  exchange.max_body = request.max_answer_bytes;
  char detail[CURL_ERROR_SIZE] = {};
  const long timeout_ms = std::max(1L, std::lround(request.timeout_s * 1000));

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, on_connected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  // An answer that announces a longer body fails before any of it is read.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::max(0LL, request.max_answer_bytes)));

  const bool post = request.method == "POST";
  if (post || request.body) {
    static const char kNoBody[] = "";
    const std::string& body = request.body ? *request.body : std::string();
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body ? request.body->data() : kNoBody);
  }
  if (request.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (request.method != (post || request.body ? "POST" : "GET")) {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  // The multi interface lets the wait for the answer be bounded per wait, as
  // a socket time-out bounds each read, down to the millisecond: curl's own
  // idle limit (CURLOPT_LOW_SPEED_TIME) counts whole seconds only, and
  // CURLOPT_TIMEOUT would bound a slow but steady answer as a whole. Between
  // its waits, the caller's KeepWaiting is asked.
  curl_multi_add_handle(multi.get(), e);
  // However the exchange ends, the easy handle leaves the multi handle before
  // either is cleaned up.
  struct Attached {
    CURLM* multi;
    CURL* easy;
    ~Attached() { curl_multi_remove_handle(multi, easy); }
  } attached{multi.get(), e};
  const auto limit = std::chrono::milliseconds(timeout_ms);
  const auto ask_every = std::chrono::milliseconds(kKeepWaitingEveryMs);
  auto last_asked = Clock::now();
  for (;;) {
    int running = 0;
    CURLMcode step = curl_multi_perform(multi.get(), &running);
    if (step != CURLM_OK) return transport(curl_multi_strerror(step));
    if (running == 0) break;
    auto now = Clock::now();
    if (keep_waiting && now - last_asked >= ask_every) {
      if (!keep_waiting()) return HttpFailure{HttpFailure::Kind::abandoned, "abandoned"};
      now = last_asked = Clock::now();
    }
    auto idle = now - exchange.last_activity;
    // Until the connection is up, curl's connection time-out is in charge.
    if (exchange.connected && idle >= limit) return HttpFailure{HttpFailure::Kind::timeout, "timed out"};
    auto until = limit - idle;
    if (keep_waiting) until = std::min(until, ask_every - (now - last_asked));
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until).count();
    int wait_ms = static_cast<int>(std::clamp<long long>(left, 1, 1000));
    step = curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr);
    if (step != CURLM_OK) return transport(curl_multi_strerror(step));
  }

  CURLcode result = CURLE_OK;
  int left_in_queue = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left_in_queue)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  if (exchange.body_too_large || result == CURLE_FILESIZE_EXCEEDED) return too_large(request.max_answer_bytes);
  if (result != CURLE_OK) return failure_of(e, result, detail);
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &exchange.response.status);
  return std::move(exchange.response);
} catch (const std::bad_alloc&) {
  return transport("out of memory");
}

}  // namespace qv
