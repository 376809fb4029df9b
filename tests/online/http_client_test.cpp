/*
 * Runs HttpGet against a loopback server and checks what ends up in HttpResponse for each outcome:
 * status and body on success, a failure reason and an empty body otherwise. Each test scripts the
 * server's replies, builds its request through one helper with tight limits, and then reads the
 * response. Proxy settings come from the process environment, so each test puts a ProxyEnvironment
 * in place before its first HttpGet.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/loopback_http_server.h"
#include "tests/support/proxy_environment.h"

namespace torq {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::ProxyEnvironment;

// The final 64 is the largest body accepted, in bytes; the 64 and 65 character replies below sit
// on either side of it.
HttpRequest Request(const std::string& url, std::chrono::milliseconds total = 2000ms) {
  return {url, "test agent", 1000ms, total, 64};
}

TEST(HttpClient, FailuresSayWhy) {
  ProxyEnvironment direct;
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  HttpResponse response;

  server.SetReply({200, std::string(64, 'x')});
  EXPECT_TRUE(HttpGet(Request(server.Url()), response));
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.body.size(), 64u);

  // One byte too many is refused whether the length is announced up front or only shows as the
  // body arrives.
  for (bool announced : {true, false}) {
    server.SetReply({200, std::string(65, 'x'), announced});
    EXPECT_FALSE(HttpGet(Request(server.Url()), response));
    EXPECT_EQ(response.failure, HttpFailure::TooLarge) << announced;
    // The same response object held 64 bytes after the first request, so this also shows that old
    // content is cleared.
    EXPECT_TRUE(response.body.empty());
  }

  server.SetReply({500, "oops"});
  EXPECT_FALSE(HttpGet(Request(server.Url()), response));
  EXPECT_EQ(response.failure, HttpFailure::NotSuccess);
  EXPECT_EQ(response.statusCode, 500);
  EXPECT_TRUE(response.body.empty());

  EXPECT_FALSE(HttpGet(Request("file:///etc/hostname"), response));
  EXPECT_EQ(response.failure, HttpFailure::Transfer);
  EXPECT_FALSE(HttpGet(Request("not an address"), response));
  EXPECT_EQ(response.failure, HttpFailure::Transfer);
}

TEST(HttpClient, RedirectsAreFollowedOnlyToWebAddresses) {
  ProxyEnvironment direct;
  LoopbackHttpServer server;
  ASSERT_TRUE(server.Running());
  server.SetReply("/moved", {302, "", true, server.Url("/here")});
  server.SetReply("/here", {200, "arrived"});
  // The first address is a proper web address, so the refusal has to come from checking the
  // redirect's target.
  server.SetReply("/to-file", {302, "", true, "file:///etc/hostname"});
  HttpResponse response;
  ASSERT_TRUE(HttpGet(Request(server.Url("/moved")), response));
  EXPECT_EQ(response.body, "arrived");
  EXPECT_FALSE(HttpGet(Request(server.Url("/to-file")), response));
  EXPECT_EQ(response.failure, HttpFailure::Transfer);
}

TEST(HttpClient, SilentServerEndsAtTheTotalTimeOut) {
  ProxyEnvironment direct;
  LoopbackHttpServer silent(LoopbackHttpServer::Behaviour::NeverAnswer);
  ASSERT_TRUE(silent.Running());
  HttpResponse response;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpGet(Request(silent.Url(), 300ms), response));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(response.failure, HttpFailure::Transfer);
  EXPECT_GE(waited, 250ms);
  // Stays below the helper's 2000ms default, so a request that ignored its own 300ms would be
  // caught.
  EXPECT_LT(waited, 1500ms);
}

TEST(HttpClient, ProxyComesFromTheEnvironment) {
  LoopbackHttpServer proxy;
  ASSERT_TRUE(proxy.Running());
  proxy.SetReply({200, "via proxy"});
  // Built after the proxy, unlike in the other tests, because it needs the address of a running
  // server.
  ProxyEnvironment environment(proxy.Url(""));
  HttpResponse response;
  // Names under .invalid never resolve, so the answer can only have come through the proxy.
  ASSERT_TRUE(HttpGet(Request("http://settings.example.invalid/settings.xml"), response));
  EXPECT_EQ(response.body, "via proxy");
  const auto heads = proxy.RequestHeads();
  ASSERT_EQ(heads.size(), 1u);
  // rfind with position 0 matches only at the very start. A client sends the full address in the
  // request line when it talks to a proxy.
  EXPECT_EQ(heads[0].rfind("GET http://settings.example.invalid/settings.xml HTTP/1.1\r\n", 0), 0u) << heads[0];
}

}  // namespace
}  // namespace torq
