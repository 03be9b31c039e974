#include "engine/ui/app/service_transport.h"

#include <nlohmann/json.hpp>

namespace pdfdrell::ui::app {
namespace {

constexpr int kMaxRedirects = 5;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_loopback(std::string_view host) {
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

std::string answer_error(int status, const ByteVector& body) {
  const auto text = as_chars(body);
  const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_discarded() && json.is_object()) {
    const auto error = json.find("error");
    if (error != json.end() && error->is_string()) return error->get<std::string>();
  }
  return "The server answered " + std::to_string(status) + ".";
}

// Where a redirect leads: an absolute address, or a path on the same origin.
std::string redirect_target(const std::string& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const auto scheme_end = from.find("://");
  const auto path_start = from.find('/', scheme_end == std::string::npos ? 0 : scheme_end + 3);
  const std::string origin = path_start == std::string::npos ? from : from.substr(0, path_start);
  return origin + (location.starts_with('/') ? location : "/" + location);
}

}  // namespace

Expected<ServiceOrigin, std::string> service_origin(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return make_unexpected(std::string("the service address is not a web address"));
  ServiceOrigin origin;
  origin.scheme = lower(url.substr(0, scheme_end));
  std::string_view rest = url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string_view::npos) {
    return make_unexpected(std::string("the service address must not carry a user name"));
  }
  for (const char c : rest) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7F) {
      return make_unexpected(std::string("the service address holds characters it may not"));
    }
  }
  std::string_view host = rest;
  std::string_view port;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return make_unexpected(std::string("the service address is malformed"));
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && !port.starts_with(':')) return make_unexpected(std::string("the service address is malformed"));
    if (!port.empty()) port.remove_prefix(1);
  } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) return make_unexpected(std::string("the service address has no host"));
  origin.host = lower(host);
  if (origin.scheme == "https") {
    origin.port = 443;
  } else if (origin.scheme == "http") {
    origin.port = 80;
  } else {
    return make_unexpected(std::string("the service address must start with https://"));
  }
  if (!port.empty()) {
    unsigned value = 0;
    for (const char c : port) {
      if (c < '0' || c > '9' || value > 65535) return make_unexpected(std::string("the service address has a bad port"));
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return make_unexpected(std::string("the service address has a bad port"));
    origin.port = static_cast<std::uint16_t>(value);
  }
  // The API key travels in the clear over http: only to this computer.
  if (origin.scheme == "http" && !is_loopback(origin.host)) {
    return make_unexpected(std::string("the service address must start with https://"));
  }
  return origin;
}

ServiceTransport::ServiceTransport(std::string base, std::string api_key, std::shared_ptr<HttpClient> client)
    : base_(std::move(base)), api_key_(std::move(api_key)), client_(std::move(client)) {}

ServiceTransport::~ServiceTransport() { secure_wipe(api_key_.data(), api_key_.size()); }

Expected<HttpAnswer, std::string> ServiceTransport::send(HttpRequest request) {
  const auto origin = service_origin(base_);
  if (!origin) return make_unexpected("The server could not be reached: " + origin.error());
  for (int hop = 0;; ++hop) {
    const auto here = service_origin(request.url);
    if (!here || *here != *origin) {
      // The key is for the service alone; another host never sees it.
      return make_unexpected(std::string("The server could not be reached: it sent the request to another address"));
    }
    HttpRequest sent = request;
    sent.headers.emplace_back("authorization", "Bearer " + api_key_);
    auto answer = client_->send(sent, kMaxServiceAnswerBytes);
    secure_wipe(sent.headers.back().second.data(), sent.headers.back().second.size());
    if (!answer) {
      if (answer.error().starts_with("read: ")) {
        return make_unexpected("The server's answer could not be read: " + answer.error().substr(6));
      }
      return make_unexpected("The server could not be reached: " + answer.error());
    }
    const bool redirect = answer->status == 301 || answer->status == 302 || answer->status == 303 ||
                          answer->status == 307 || answer->status == 308;
    if (!redirect || !answer->location) return answer;
    if (hop >= kMaxRedirects) return make_unexpected(std::string("The server could not be reached: too many redirects"));
    request.url = redirect_target(request.url, *answer->location);
    if (answer->status == 303) {
      request.method = "GET";
      request.body.clear();
    }
  }
}

Expected<ByteVector, std::string> ServiceTransport::get(std::string_view path) {
  auto answer = send(HttpRequest{"GET", base_ + std::string(path), {}, {}});
  if (!answer) return make_unexpected(answer.error());
  if (answer->status >= 200 && answer->status <= 299) return std::move(answer->body);
  return make_unexpected(answer_error(answer->status, answer->body));
}

Expected<std::string, std::string> ServiceTransport::post_json(std::string_view path, std::string_view json) {
  auto answer = send(HttpRequest{"POST", base_ + std::string(path), {{"content-type", "application/json"}},
                                 std::string(json)});
  if (!answer) return make_unexpected(answer.error());
  if (answer->status < 200 || answer->status > 299) return make_unexpected(answer_error(answer->status, answer->body));
  const auto text = as_chars(answer->body);
  return std::string(text.begin(), text.end());
}

}  // namespace pdfdrell::ui::app
