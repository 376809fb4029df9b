// One HTTP GET, for the few small documents the program reads from the network.
//
// The proxy comes from the usual environment variables (http_proxy, https_proxy, all_proxy,
// no_proxy), which is how a Linux desktop states its proxy settings. Only http: and https:
// addresses are fetched, redirects included. The transfer is bounded in time and size so
// that a dead or hostile server can neither hold the caller for long nor make it store
// more than it asked for.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace torq {

struct HttpRequest {
  std::string url;
  std::string userAgent;
  std::chrono::milliseconds connectTimeout{0};  // name lookup, TCP and TLS set-up; must be > 0
  std::chrono::milliseconds totalTimeout{0};    // the whole transfer; must be > 0
  std::size_t maxBodyBytes = 0;                 // a longer body fails the request
};

enum class HttpFailure {
  None,
  Transfer,    // no connection, a time-out, TLS failure, an address we do not fetch ...
  TooLarge,    // the body is longer than maxBodyBytes; reading stopped at the limit
  NotSuccess,  // the server answered with a status other than 2xx
};

struct HttpResponse {
  HttpFailure failure = HttpFailure::None;
  long statusCode = 0;  // 0 when no answer came
  std::string body;     // the body on success; never longer than maxBodyBytes
};

// Fetches `request.url`. True when a 2xx answer with a body of at most maxBodyBytes arrived
// within the time-outs; otherwise false with `response.failure` saying why.
[[nodiscard]] bool HttpGet(const HttpRequest& request, HttpResponse& response);

}  // namespace torq
