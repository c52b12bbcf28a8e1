/*
 * Lets a test script raw HTTP replies and see what a client really sent. The constructor listens
 * and starts accept_loop, which gives each accepted socket to a worker running serve; that reads
 * one request, records its path, calls the route and closes the socket. A connection therefore
 * carries a single request, and the route writes the whole reply itself, status line included. The
 * route runs on worker threads, possibly several at once, so what it captures must allow that and
 * outlive the server.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the HTTP facility's tests: one thread accepts, one
// thread per connection answers through a route the test supplies.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumeno::facilities::testing {

struct ServerRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

/// Writes to the client; false once the client has gone.
class ServerConnection {
 public:
  // Borrows the descriptor. serve closes it once the route returns, so a route must not keep the
  // connection.
  explicit ServerConnection(int fd) : fd_(fd) {}
  bool write(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer an
      // error return instead of a SIGPIPE, which would end the test process.
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Frames one piece of a chunked body with its size in hexadecimal: 26 bytes are preceded by
  // "1a". An empty string gives "0" and two line breaks, which ends the body.
  bool chunk(const std::string& bytes) {
    char size[32];
    snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return write(size + bytes + "\r\n");
  }
  /// True once the peer has closed its side.
  bool peer_closed(int wait_ms) {
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return false;
    // Being readable can mean data or end of stream. Peeking tells them apart, since recv returns
    // 0 only at the end, and leaves the data in place.
    char c;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 || ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }

 private:
  int fd_;
};

class LoopbackServer {
 public:
  static constexpr int kIoLimitSeconds = 20;

  using Route = std::function<void(const ServerRequest&, ServerConnection&)>;

  explicit LoopbackServer(Route route) : route_(std::move(route)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 128);
    // The zeroed address asked for port 0, so the kernel chose a free port; this reads back which
    // one.
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started in the body, not the initialiser list, because the thread uses members declared
    // after acceptor_.
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~LoopbackServer() {
    // Set before the shutdown that wakes accept, so the loop leaves whether it gets an error or a
    // late connection.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listen_fd_);
    std::lock_guard lock(mutex_);
    for (auto& t : workers_) t.join();
  }

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_; }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  void accept_loop() {
    for (;;) {
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0 || stopping_) {
        if (fd >= 0) ::close(fd);
        return;
      }
      ++connections_;
      // Every read and write gives up after a while, so a client that stalls or never closes
      // cannot keep a worker, and the server's destructor that joins it, waiting for ever.
      timeval limit{kIoLimitSeconds, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string data;
    char buf[65536];
    size_t head_end;
    // One recv may bring part of the head, or the head and some of the body. A client that leaves
    // or stalls before the blank line gets no reply and its path is not recorded.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return (void)::close(fd);
      data.append(buf, static_cast<size_t>(n));
    }
    ServerRequest request;
    std::string head = data.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    request.method = first.substr(0, first.find(' '));
    // Takes what lies between the first and the last blank: "GET /a?b=1 HTTP/1.1" gives "/a?b=1".
    request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    // Without headers the head holds no line break, and starting at its end skips the loop.
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(pos, end - pos);
      size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      size_t value = line.find_first_not_of(' ', colon + 1);
      // A repeated name keeps its last value.
      request.headers[name] = value == std::string::npos ? "" : line.substr(value);
      pos = end + 2;
    }
    size_t length = request.headers.contains("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    request.body = data.substr(head_end + 4);
    // If the client stops early the route still runs, with a short body.
    while (request.body.size() < length) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.body.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before the route answers, so a test that has its reply will find the path.
      paths_.push_back(request.path);
    }
    ServerConnection connection(fd);
    route_(request, connection);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }

  Route route_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<std::string> paths_;
};

}  // namespace lumeno::facilities::testing
