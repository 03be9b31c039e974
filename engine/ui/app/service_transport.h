// The signing-service client's way to its service: GET a path, POST JSON to
// a path, with the user's API key. The key goes only to the service's own
// address, over https (plain http only to this computer), never to another
// host on a redirect, and never into a log.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::ui::app {

inline constexpr std::uint64_t kMaxServiceAnswerBytes = 314'572'800;  // 300 MiB

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpAnswer {
  int status = 0;
  std::optional<std::string> location;  // of a redirect
  ByteVector body;
};

// The HTTP client the signing tools set up (user agent, time-outs,
// certificates). It never follows redirects itself.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The error of a request that could not be carried out, or of a body that
  // could not be read within `max_body` (prefixed "read: ").
  virtual Expected<HttpAnswer, std::string> send(const HttpRequest& request, std::uint64_t max_body) = 0;
};

// The scheme, host and port of an address; none when it is not an http(s)
// address this transport may use: https, or http to a loopback host.
struct ServiceOrigin {
  std::string scheme, host;
  std::uint16_t port = 0;
  friend bool operator==(const ServiceOrigin&, const ServiceOrigin&) = default;
};
Expected<ServiceOrigin, std::string> service_origin(std::string_view url);

class ServiceTransport {
 public:
  ServiceTransport(std::string base, std::string api_key, std::shared_ptr<HttpClient> client);
  ~ServiceTransport();
  ServiceTransport(const ServiceTransport&) = delete;
  ServiceTransport& operator=(const ServiceTransport&) = delete;

  Expected<ByteVector, std::string> get(std::string_view path);
  // The answer's JSON text when the status is 2xx.
  Expected<std::string, std::string> post_json(std::string_view path, std::string_view json);

 private:
  Expected<HttpAnswer, std::string> send(HttpRequest request);

  std::string base_;
  std::string api_key_;
  std::shared_ptr<HttpClient> client_;
};

}  // namespace pdfdrell::ui::app
