// HttpGet over WinHTTP: the only file that includes its header. The proxy is the system's
// (the automatic proxy of the user's settings), which is how Windows states it.
// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <chrono>
#include <string>

#include "platform/files/win32/wide_text.h"
#include "platform/http/http_client.h"

namespace torq {
namespace {

// Owns one WinHTTP handle and closes it on every way out of a scope. Copying is deleted because
// two owners would close the same handle twice.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  [[nodiscard]] HINTERNET Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// Caps a duration at the largest int, since WinHTTP takes its time-outs as int: 3,000,000,000 ms
// becomes 2,147,483,647 instead of wrapping to a negative number. There is no lower bound here;
// HttpGet has already turned away zero and negative limits.
int Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(duration.count(), 0x7FFFFFFF));
}

struct Address {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

// Only http: and https: addresses are fetched.
bool ParseAddress(const std::string& url, Address& address) {
  const std::wstring wide = WideText(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 beside a null pointer asks WinHttpCrackUrl to point into the input text instead
  // of copying the part out. The parts are therefore not null-terminated and live only as long as
  // wide, so they are copied below by pointer and length.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) == 0) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.dwHostNameLength == 0) return false;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  address.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.pathAndQuery.empty()) address.pathAndQuery = L"/";
  return true;
}

}  // namespace

bool HttpGet(const HttpRequest& request, HttpResponse& response) {
  response = {};
  // Set in advance, so the early returns below need not name a reason; only the status and size
  // checks replace it.
  response.failure = HttpFailure::Transfer;
  if (request.connectTimeout.count() <= 0 || request.totalTimeout.count() <= 0) return false;
  Address address;
  if (!ParseAddress(request.url, address)) return false;
  // Taken before the session is opened, so connecting, redirects and waiting for the headers all
  // use up the same time as reading the body.
  const auto deadline = std::chrono::steady_clock::now() + request.totalTimeout;

  const InternetHandle session(WinHttpOpen(WideText(request.userAgent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return false;
  // The connect limit covers the name lookup and the connection; sending and every wait
  // for data are bounded by the whole transfer's limit, which the read loop also checks.
  const int connect = Milliseconds(request.connectTimeout);
  const int total = Milliseconds(request.totalTimeout);
  if (WinHttpSetTimeouts(session.Get(), connect, connect, total, total) == 0) return false;
  DWORD redirects = 5;
  (void)WinHttpSetOption(session.Get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);

  const InternetHandle connection(WinHttpConnect(session.Get(), address.host.c_str(), address.port, 0));
  if (!connection) return false;
  const InternetHandle get(WinHttpOpenRequest(connection.Get(), L"GET", address.pathAndQuery.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              address.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!get) return false;
  // The send carries no body. WinHttpReceiveResponse then waits for the answer's headers, which
  // must have arrived before the status can be queried or data read.
  if (WinHttpSendRequest(get.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) == 0 ||
      WinHttpReceiveResponse(get.Get(), nullptr) == 0) {
    return false;
  }

  DWORD status = 0;
  DWORD statusSize = sizeof status;
  if (WinHttpQueryHeaders(get.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX) == 0) {
    return false;
  }
  response.statusCode = static_cast<long>(status);
  if (status < 200 || status > 299) {
    response.failure = HttpFailure::NotSuccess;
    return false;
  }

  // An announced oversized body is refused before it is read.
  std::uint64_t announced = 0;
  DWORD announcedSize = sizeof announced;
  // The query fails when the server announces no length, as with a chunked body; that is no error,
  // because the read loop counts the bytes itself.
  if (WinHttpQueryHeaders(get.Get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER64,
                          WINHTTP_HEADER_NAME_BY_INDEX, &announced, &announcedSize, WINHTTP_NO_HEADER_INDEX) != 0 &&
      announced > request.maxBodyBytes) {
    response.failure = HttpFailure::TooLarge;
    return false;
  }

  char buffer[16384];
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      response.body.clear();
      return false;
    }
    DWORD got = 0;
    if (WinHttpReadData(get.Get(), buffer, sizeof buffer, &got) == 0) {
      response.body.clear();
      return false;
    }
    // A successful read of zero bytes marks the end of the body.
    if (got == 0) break;
    // The subtraction cannot wrap, because the body never grows past the limit. With a limit of
    // 20000, a first chunk of 16384 leaves 3616: a next chunk of 3616 is kept, one of 3617 fails
    // the request.
    if (got > request.maxBodyBytes - response.body.size()) {
      response.failure = HttpFailure::TooLarge;
      response.body.clear();
      return false;
    }
    response.body.append(buffer, got);
  }
  response.failure = HttpFailure::None;
  return true;
}

}  // namespace torq
