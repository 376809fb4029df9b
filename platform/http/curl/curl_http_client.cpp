// HttpGet over libcurl: the only file that includes the curl headers.
#include <curl/curl.h>

#include <memory>

#include "platform/http/http_client.h"

namespace torq {
namespace {

// A reference to libcurl's global state for the length of one transfer. The library counts
// them (thread-safe since 7.84), so the state is never torn down under a transfer that is
// still running on another thread, not even by the process's exit.
class CurlLibrary {
 public:
  CurlLibrary() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlLibrary() {
    if (ready_) curl_global_cleanup();
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  [[nodiscard]] bool Ready() const { return ready_; }

 private:
  bool ready_;
};

struct BodySink {
  std::string* body;
  std::size_t limit;
  bool overflowed = false;
};

// Appends what arrived, but never beyond the limit: a chunk that would pass it ends the
// transfer (returning less than was offered makes libcurl stop with a write error).
std::size_t AppendChunk(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<BodySink*>(context);
  const std::size_t length = size * count;
  if (length > sink->limit - sink->body->size()) {
    sink->overflowed = true;
    return 0;
  }
  sink->body->append(data, length);
  return length;
}

using CurlEasy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

bool Configure(CURL* curl, const HttpRequest& request, BodySink& sink) {
  bool ok = true;
  const auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK; };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_USERAGENT, request.userAgent.c_str());
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 5L);
  // Without these a server that accepts and never answers holds us for minutes.
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
  // Time-outs by signal are unsafe in a program with threads.
  set(CURLOPT_NOSIGNAL, 1L);
  // A name lookup runs on a resolver thread that cannot be interrupted; after a time-out
  // libcurl would otherwise join it, and a name server that never answers would hold us
  // past both limits. Left behind, the thread ends by itself once the lookup returns.
  set(CURLOPT_QUICK_EXIT, 1L);
  // Refuses an announced oversized body before it is sent; the sink catches the rest.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  set(CURLOPT_WRITEFUNCTION, &AppendChunk);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
  return ok;
}

}  // namespace

bool HttpGet(const HttpRequest& request, HttpResponse& response) {
  response = {};
  response.failure = HttpFailure::Transfer;
  if (request.connectTimeout.count() <= 0 || request.totalTimeout.count() <= 0) return false;
  const CurlLibrary library;
  if (!library.Ready()) return false;
  CurlEasy curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return false;

  BodySink sink{&response.body, request.maxBodyBytes};
  if (!Configure(curl.get(), request, sink)) return false;
  const CURLcode result = curl_easy_perform(curl.get());
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.statusCode);

  if (result != CURLE_OK) {
    const bool tooLarge = sink.overflowed || result == CURLE_FILESIZE_EXCEEDED;
    response.failure = tooLarge ? HttpFailure::TooLarge : HttpFailure::Transfer;
    response.body.clear();
    return false;
  }
  if (response.statusCode < 200 || response.statusCode > 299) {
    response.failure = HttpFailure::NotSuccess;
    response.body.clear();
    return false;
  }
  response.failure = HttpFailure::None;
  return true;
}

}  // namespace torq
