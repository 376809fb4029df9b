// Sets the proxy environment variables for the lifetime of the object and puts the old
// values back afterwards, so that a proxy configured on the test machine cannot divert
// requests meant for the loopback server.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/environment.h"

namespace torq::testing {

class ProxyEnvironment {
 public:
  // `proxy` empty: no proxy at all.
  explicit ProxyEnvironment(const std::string& proxy = "") {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      torq::testing::UnsetEnvironment(name);
    }
    if (!proxy.empty()) torq::testing::SetEnvironment("http_proxy", proxy.c_str());
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        torq::testing::SetEnvironment(name.c_str(), value->c_str());
      } else {
        torq::testing::UnsetEnvironment(name.c_str());
      }
    }
  }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using DirectConnection = ProxyEnvironment;

}  // namespace torq::testing
