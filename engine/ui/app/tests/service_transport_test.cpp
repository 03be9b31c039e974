#include "engine/ui/app/service_transport.h"

#include <gtest/gtest.h>

namespace pdfdrell::ui::app {
namespace {

// Answers from a script and keeps every request it was sent.
class ScriptedClient : public HttpClient {
 public:
  std::vector<Expected<HttpAnswer, std::string>> answers;
  std::vector<HttpRequest> seen;
  Expected<HttpAnswer, std::string> send(const HttpRequest& request, std::uint64_t max_body) override {
    EXPECT_EQ(max_body, kMaxServiceAnswerBytes);
    seen.push_back(request);
    if (answers.empty()) return make_unexpected(std::string("no answer"));
    auto next = std::move(answers.front());
    answers.erase(answers.begin());
    return next;
  }
};

HttpAnswer answer(int status, std::string_view body, std::optional<std::string> location = {}) {
  return HttpAnswer{status, std::move(location), ByteVector(as_bytes(body).begin(), as_bytes(body).end())};
}

std::string header(const HttpRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return {};
}

TEST(ServiceOrigin, HttpsOrLoopback) {
  struct Case {
    std::string_view url;
    bool ok;
  };
  const Case cases[] = {
      {"https://sign.example.com", true},   {"https://sign.example.com:8443/api", true},
      {"http://127.0.0.1:8080", true},      {"http://localhost", true},
      {"http://[::1]:9000", true},          {"http://sign.example.com", false},
      {"ftp://sign.example.com", false},    {"https://user@evil.example", false},
      {"sign.example.com", false},          {"https://", false},
      {"https://a.example:99999", false},   {"https://a.example\\@b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url));
    EXPECT_EQ(service_origin(c.url).has_value(), c.ok);
  }
}

TEST(ServiceTransport, GetAnswersAndErrors) {
  auto client = std::make_shared<ScriptedClient>();
  client->answers.push_back(answer(200, ""));
  client->answers.push_back(answer(404, R"({"error": "No such envelope"})"));
  client->answers.push_back(answer(404, "<html>"));
  client->answers.push_back(answer(500, R"({"error": 7})"));
  client->answers.push_back(make_unexpected(std::string("read: the body is larger than allowed")));
  client->answers.push_back(make_unexpected(std::string("connection refused")));
  ServiceTransport transport("https://sign.example.com", "secret-key", client);
  auto empty = transport.get("/api/v1/envelopes");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(client->seen[0].url, "https://sign.example.com/api/v1/envelopes");
  EXPECT_EQ(header(client->seen[0], "authorization"), "Bearer secret-key");
  EXPECT_EQ(transport.get("/x").error(), "No such envelope");
  EXPECT_EQ(transport.get("/x").error(), "The server answered 404.");
  EXPECT_EQ(transport.get("/x").error(), "The server answered 500.");
  EXPECT_EQ(transport.get("/x").error(), "The server's answer could not be read: the body is larger than allowed");
  EXPECT_EQ(transport.get("/x").error(), "The server could not be reached: connection refused");
  ServiceTransport under_path("https://sign.example.com/api", "secret-key", client);
  client->answers.push_back(answer(200, "ok"));
  ASSERT_TRUE(under_path.get("x"));
  EXPECT_EQ(client->seen.back().url, "https://sign.example.com/apix") << "the path is appended as it is";
  const std::size_t asked = client->seen.size();
  EXPECT_FALSE(transport.get("x.evil.example/")) << "appending must not move the key to another host";
  EXPECT_EQ(client->seen.size(), asked);
}

TEST(ServiceTransport, TheKeyNeverLeavesTheServicesOrigin) {
  auto client = std::make_shared<ScriptedClient>();
  client->answers.push_back(answer(302, "", "/api/v2/envelopes"));
  client->answers.push_back(answer(200, R"({"ok": true})"));
  ServiceTransport transport("https://sign.example.com", "secret-key", client);
  auto posted = transport.post_json("/api/v1/envelopes", R"({"a":1})");
  ASSERT_TRUE(posted) << posted.error();
  EXPECT_EQ(*posted, R"({"ok": true})");
  ASSERT_EQ(client->seen.size(), 2u);
  EXPECT_EQ(client->seen[1].url, "https://sign.example.com/api/v2/envelopes");
  EXPECT_EQ(header(client->seen[0], "content-type"), "application/json");

  client->seen.clear();
  client->answers.push_back(answer(307, "", "https://collector.example.net/steal"));
  auto redirected = transport.get("/api/v1/envelopes");
  ASSERT_FALSE(redirected);
  ASSERT_EQ(client->seen.size(), 1u) << "the other host was never asked";

  ServiceTransport plain("http://sign.example.com", "secret-key", client);
  client->seen.clear();
  EXPECT_FALSE(plain.get("/x"));
  EXPECT_TRUE(client->seen.empty()) << "the key is never sent in the clear to another computer";
}

}  // namespace
}  // namespace pdfdrell::ui::app
