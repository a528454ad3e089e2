// The caller's say in a waiting exchange (KeepWaiting), against listening
// sockets of 127.0.0.1.
#include "common/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>

namespace qv {
namespace {

// A socket of 127.0.0.1 that listens. Nothing accepts its connections unless
// a test does: the kernel completes them, so a request goes out and no
// answer ever comes.
class Listener {
 public:
  // The port left at zero lets the kernel pick a free one, which getsockname then writes back into
  // `address`.
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no listening socket";
    }
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ok";
  }
  ~Listener() { close(fd_); }

  const std::string& url() const { return url_; }

  // Answers the next connection with `answer` once its request's headers are in.
  std::thread answer_once(std::string answer) const {
    // The socket and the answer are captured by value; the caller must join the returned thread
    // before it is destroyed.
    return std::thread([fd = fd_, answer = std::move(answer)] {
      int client = accept(fd, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[1024];
      // Reads until the blank line that ends the headers, so the answer goes out only after the
      // request has arrived; a GET carries no body.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      (void)!write(client, answer.data(), answer.size());
      close(client);
    });
  }

 private:
  int fd_ = -1;
  std::string url_;
};

HttpRequest get(const std::string& url, double timeout_s) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.timeout_s = timeout_s;
  return request;
}

TEST(KeepWaiting, FalseAbandonsAWaitThatWouldOutlastTheTest) {
  Listener silent;
  int asked = 0;
  // Asks one and two return true, and ask three returns false (3 < 3), so the exchange ends about
  // 150 ms in, long before the hour.
  auto outcome = http_send(get(silent.url(), 3600), [&] { return ++asked < 3; });
  auto* failure = std::get_if<HttpFailure>(&outcome);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind, HttpFailure::Kind::abandoned);
  EXPECT_EQ(failure->reason, "abandoned");
  EXPECT_EQ(asked, 3);
}

TEST(KeepWaiting, TrueLeavesTheTimeOutAndTheAnswerAsTheyWere) {
  Listener silent;
  int asked = 0;
  // The kernel completes the connection, so the 0.3 s idle limit applies; at one ask every 50 ms
  // there are several asks before it strikes.
  auto stalled = http_send(get(silent.url(), 0.3), [&] {
    ++asked;
    return true;
  });
  auto* failure = std::get_if<HttpFailure>(&stalled);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind, HttpFailure::Kind::timeout);
  EXPECT_EQ(failure->reason, "timed out");
  EXPECT_GE(asked, 1);  // asked while the answer stalled

  Listener server;
  std::thread answering = server.answer_once("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Note: one\r\n\r\nok");
  auto answered = http_send(get(server.url(), 30), [] { return true; });
  answering.join();
  auto* response = std::get_if<HttpResponse>(&answered);
  ASSERT_NE(response, nullptr) << std::get<HttpFailure>(answered).reason;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->reason, "OK");
  EXPECT_EQ(response->body, "ok");
  // The status line and the closing blank line never appear among the headers; order is kept.
  EXPECT_EQ(response->headers, (HttpHeaders{{"Content-Length", "2"}, {"X-Note", "one"}}));
}

}  // namespace
}  // namespace qv
