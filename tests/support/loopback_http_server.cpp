#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace torq::testing {
namespace {

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

bool SendAll(int connection, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(connection, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;  // the client hung up (as it does when it refuses a long body)
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Behaviour behaviour) : behaviour_(behaviour) {
  int wake[2];
  if (::pipe(wake) != 0) return;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  if (thread_.joinable()) {
    const char stop = 's';
    (void)!::write(wakeWrite_, &stop, 1);
    thread_.join();
  }
  for (int connection : heldConnections_) ::close(connection);
  for (int fd : {listener_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::SetReply(Reply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

void LoopbackHttpServer::SetReply(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  pathReplies_[path] = std::move(reply);
}

std::vector<std::string> LoopbackHttpServer::RequestHeads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

void LoopbackHttpServer::ReleaseAnswers() {
  const char release = 'r';
  (void)!::write(wakeWrite_, &release, 1);
}

void LoopbackHttpServer::Serve() {
  for (;;) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) {
      char wake = 's';
      if (::read(wakeRead_, &wake, 1) != 1 || wake != 'r') return;
      released_ = true;
      if (behaviour_ != Behaviour::AnswerWhenReleased) continue;
      for (int held : heldConnections_) {
        Answer(held);
        ::close(held);
      }
      heldConnections_.clear();
      continue;
    }
    if ((watched[0].revents & POLLIN) == 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    if (behaviour_ == Behaviour::NeverAnswer || (behaviour_ == Behaviour::AnswerWhenReleased && !released_)) {
      heldConnections_.push_back(connection);  // closed when answered or when the server stops
      continue;
    }
    Answer(connection);
    ::close(connection);
  }
}

bool LoopbackHttpServer::ReadHead(int connection, std::string& head) const {
  char chunk[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd watched[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(watched, 2, 5000) <= 0 || watched[1].revents != 0) return false;
    const ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
    if (received <= 0) return false;
    head.append(chunk, static_cast<std::size_t>(received));
  }
  head.resize(head.find("\r\n\r\n") + 2);
  return true;
}

void LoopbackHttpServer::Answer(int connection) {
  std::string head;
  if (!ReadHead(connection, head)) return;
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    heads_.push_back(head);
    // "GET /path HTTP/1.1"
    const std::size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    const auto found = pathReplies_.find(path);
    reply = found != pathReplies_.end() ? found->second : reply_;
  }
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
  response += "Content-Type: application/xml\r\n";
  if (!reply.location.empty()) response += "Location: " + reply.location + "\r\n";
  if (reply.announceLength) response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  response += "Connection: close\r\n\r\n";
  if (SendAll(connection, response)) (void)SendAll(connection, reply.body);
  ::shutdown(connection, SHUT_WR);
}

}  // namespace torq::testing
