// A real HTTP server on 127.0.0.1 with a port chosen by the system, for tests of the
// network code. It answers every request with the reply set last, or, as a dead server
// would, accepts connections and never answers, or holds every request until the test lets
// the answers go, as a slow server would. Stopped and joined by the destructor.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace torq::testing {

class LoopbackHttpServer {
 public:
  enum class Behaviour { Answer, NeverAnswer, AnswerWhenReleased };
  struct Reply {
    Reply() = default;
    Reply(int statusCode, std::string content, bool announce = true, std::string redirect = {})
        : status(statusCode), body(std::move(content)), announceLength(announce), location(std::move(redirect)) {}

    int status = 200;
    std::string body;
    bool announceLength = true;  // false: no Content-Length, the body ends when the connection closes
    std::string location;        // sent as a Location header when not empty
  };

  explicit LoopbackHttpServer(Behaviour behaviour = Behaviour::Answer);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  [[nodiscard]] bool Running() const { return port_ != 0; }
  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string Url(std::string_view path = "/settings.xml") const;

  // The reply to every request, or (with `path`) to requests for that path only.
  void SetReply(Reply reply);
  void SetReply(const std::string& path, Reply reply);
  // AnswerWhenReleased: answers the requests held so far, and every later one at once.
  void ReleaseAnswers();
  // The head (request line and header lines) of every request received so far.
  [[nodiscard]] std::vector<std::string> RequestHeads() const;

 private:
  void Serve();
  void Answer(int connection);
  [[nodiscard]] bool ReadHead(int connection, std::string& head) const;

  Behaviour behaviour_;
  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  Reply reply_;
  std::map<std::string, Reply> pathReplies_;
  std::vector<std::string> heads_;
  std::vector<int> heldConnections_;
  bool released_ = false;  // the server thread's own
  std::thread thread_;
};

}  // namespace torq::testing
