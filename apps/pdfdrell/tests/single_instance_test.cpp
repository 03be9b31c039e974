#include "apps/pdfdrell/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "apps/pdfdrell/tests/capture_log.h"
#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;
using Kind = ElectionOutcome::Kind;

TEST(SingleInstance, InstanceNames) {
  struct Case {
    std::optional<std::uint32_t> id;
    std::optional<std::string_view> session;
    bool portable;
    const char* name;
  };
  const Case cases[] = {
      {3, "Console", false, "instance-s3.sock"},
      {0, std::nullopt, true, "portable-instance-s0.sock"},
      {std::nullopt, "RDP#Tcp-12", false, "instance-RDPTcp-12.sock"},
      {std::nullopt, "# #", false, "instance.sock"},
      {std::nullopt, std::nullopt, true, "portable-instance.sock"},
      {std::nullopt, "abcdefghijklmnopqrstuvwxyz0123456789", false,
       "instance-abcdefghijklmnopqrstuvwxyz012345.sock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(instance_name(c.id, c.session, c.portable), c.name);
  }
  EXPECT_EQ(lock_file_path("/run/QuibRado/instance-s3.sock"), "/run/QuibRado/instance-s3.lock");
}

TEST(SingleInstance, SessionIdFromProc) {
  testing::TempFolder dir;
  struct Case {
    const char* text;
    std::optional<std::uint32_t> id;
  };
  const Case cases[] = {{"3", 3},          {"4294967295", std::nullopt}, {"", std::nullopt},
                        {"12x", std::nullopt}, {"99999999999", std::nullopt}, {"0\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(dir / "sessionid") << c.text;
    EXPECT_EQ(read_session_id(dir / "sessionid"), c.id);
  }
  EXPECT_EQ(read_session_id(dir / "missing"), std::nullopt);
}

TEST(SingleInstance, RequestLinesAreCompactSortedAndAlwaysUtf8) {
  const std::vector<std::string> paths = {"/a b/c.pdf", "/x\\y\"z.pdf"};
  EXPECT_EQ(request_line(paths, false), R"({"open":["/a b/c.pdf","/x\\y\"z.pdf"]})" "\n");
  EXPECT_EQ(request_line(paths, true),
            R"({"combine":true,"open":["/a b/c.pdf","/x\\y\"z.pdf"]})" "\n");
  // A name that is not UTF-8 must not end the hand-over.
  const std::vector<std::string> odd = {"/tmp/caf\xE9.pdf"};
  const std::string line = request_line(odd, false);
  EXPECT_EQ(line, "{\"open\":[\"/tmp/caf\xEF\xBF\xBD.pdf\"]}\n");
  auto parsed = parse_request_line(line);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->paths.size(), 1u);
}

TEST(SingleInstance, RequestParsing) {
  struct Case {
    std::string line;
    std::optional<HandOffRequest> request;  // none: refused
  };
  const Case cases[] = {
      {R"({"open":["/a.pdf"]})" "\n", HandOffRequest{HandOffKind::Open, {"/a.pdf"}}},
      {R"({"combine":true,"open":["/a","/b"]})", HandOffRequest{HandOffKind::Combine, {"/a", "/b"}}},
      {R"({"combine":"yes","open":["/a"]})", HandOffRequest{HandOffKind::Open, {"/a"}}},
      {R"({"open":["/a"],"other":1})" " \r\n", HandOffRequest{HandOffKind::Open, {"/a"}}},
      {R"({"open":["/a"],"open":["/b"]})", HandOffRequest{HandOffKind::Open, {"/b"}}},
      {R"({"open":["/a"]})" "\xE3\x80\x80", HandOffRequest{HandOffKind::Open, {"/a"}}},
      {R"({"open":[]})", std::nullopt},
      {R"({"open":["/a",""]})", std::nullopt},
      {R"({"open":"/a"})", std::nullopt},
      {R"({"open":["/a",3]})", std::nullopt},
      {R"({"combine":true})", std::nullopt},
      {R"(["/a"])", std::nullopt},
      {R"({"open":["/a"]} x)", std::nullopt},
      {"{\"open\":[\"/a\xFF\"]}", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto parsed = parse_request_line(c.line);
    ASSERT_EQ(parsed.has_value(), c.request.has_value()) << (parsed ? "" : parsed.error());
    if (c.request) {
      EXPECT_EQ(*parsed, *c.request);
    }
  }
  EXPECT_EQ(parse_request_line(R"({"open":[]})").error(), "not an open request");

  // 127 levels of nesting parse; 128 are refused before the parser sees them.
  const auto nested = [](int depth) {
    return R"({"open":["/a"],"x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(parse_request_line(nested(127)));
  EXPECT_FALSE(parse_request_line(nested(128)));
  EXPECT_FALSE(parse_request_line(std::string(100000, '[')));
}

TEST(HandOffQueue, SameKindsCoalesceAndTheWakeUpRunsPerPush) {
  HandOffQueue queue;
  int wakes = 0;
  queue.set_wake_up([&] { ++wakes; });
  queue.push({HandOffKind::Open, {"/a"}});
  queue.push({HandOffKind::Open, {"/b"}});
  queue.push({HandOffKind::Combine, {"/c"}});
  queue.push({HandOffKind::Open, {"/d"}});
  EXPECT_EQ(wakes, 4);
  const std::vector<HandOffRequest> expected = {{HandOffKind::Open, {"/a", "/b"}},
                                                {HandOffKind::Combine, {"/c"}},
                                                {HandOffKind::Open, {"/d"}}};
  EXPECT_EQ(queue.take_all(), expected);
  EXPECT_TRUE(queue.take_all().empty());
  queue.set_wake_up({});
  queue.push({HandOffKind::Open, {"/e"}});
  EXPECT_EQ(wakes, 4);
}

// One connected pair of sockets stands for a launch and the listener.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
  }
  void TearDown() override {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  int fds_[2] = {-1, -1};
};

TEST_F(ServeTest, TheClientAndTheListenerAgree) {
  HandOffQueue queue;
  std::thread listener([&] { EXPECT_TRUE(serve_hand_over(queue, fds_[1])); });
  const std::vector<std::string> paths = {"/tmp/a.pdf#page=3"};
  auto handed = hand_over_files(fds_[0], paths, true);
  listener.join();
  ASSERT_TRUE(handed) << handed.error();
  const auto requests = queue.take_all();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, HandOffKind::Combine);
  EXPECT_EQ(requests[0].paths, paths);
}

TEST_F(ServeTest, AListenerThatClosesWithoutReplyingIsNotAConfirmation) {
  std::thread listener([&] {
    char buffer[256];
    (void)::read(fds_[1], buffer, sizeof buffer);
    ::close(fds_[1]);
    fds_[1] = -1;
  });
  const std::vector<std::string> paths = {"/tmp/a.pdf"};
  auto handed = hand_over_files(fds_[0], paths, false);
  listener.join();
  ASSERT_FALSE(handed);
  EXPECT_EQ(handed.error(), "the running Quib Rado didn't confirm");
}

TEST_F(ServeTest, ARequestWithoutLineFeedIsReadToOneMebibyteOnly) {
  HandOffQueue queue;
  std::thread writer([&] {
    // Some of this is never read; the listener stops at 1 MiB.
    const std::string big(1024 * 1024 + 4096, 'x');
    std::string_view rest = big;
    while (!rest.empty()) {
      const ssize_t n = ::send(fds_[0], rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::shutdown(fds_[0], SHUT_WR);
  });
  auto served = serve_hand_over(queue, fds_[1]);
  ::shutdown(fds_[1], SHUT_RDWR);
  writer.join();
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error(), "the request is not JSON");
  EXPECT_TRUE(queue.take_all().empty());
}

TEST_F(ServeTest, ASilentLaunchTimesOutInsteadOfHoldingTheListener) {
  HandOffQueue queue;
  const auto start = std::chrono::steady_clock::now();
  auto served = serve_hand_over(queue, fds_[1]);
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error(), "timed out");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

class ElectionTest : public ::testing::Test {
 protected:
  ElectionSettings settings() const {
    ElectionSettings s;
    s.folder = dir_ / "QuibRado";
    s.name = "instance-s1.sock";
    s.lock_wait = std::chrono::milliseconds(200);
    return s;
  }
  testing::TempFolder dir_;
};

TEST_F(ElectionTest, TheFirstListensALaterLaunchHandsOverOrStaysAlone) {
  auto& log = testing::CaptureLog::instance();
  log.reset();
  // A stale socket file from a run that ended is cleared without a message.
  fs::create_directories(settings().folder);
  std::ofstream(settings().folder / settings().name) << "stale";
  ::chmod(settings().folder.c_str(), 0755);

  const std::vector<std::string> files = {"/tmp/b.pdf"};
  const ElectionOutcome first = elect_single_instance_at(settings(), true, files, false);
  ASSERT_EQ(first.kind, Kind::Listening);
  ASSERT_TRUE(first.queue);
  EXPECT_TRUE(log.records().empty());
  struct stat st {};
  ASSERT_EQ(::stat(settings().folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the instance folder is closed to others";

  int wakes = 0;
  first.queue->set_wake_up([&] { ++wakes; });
  const ElectionOutcome second = elect_single_instance_at(settings(), true, files, false);
  EXPECT_EQ(second.kind, Kind::HandedOver);
  const auto requests = first.queue->take_all();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].paths, files);
  EXPECT_EQ(wakes, 1);
  first.queue->set_wake_up({});

  // Without a wish to hand over (--new-window and the like): alone, no listener.
  const ElectionOutcome third = elect_single_instance_at(settings(), false, files, false);
  EXPECT_EQ(third.kind, Kind::Alone);
  EXPECT_TRUE(first.queue->take_all().empty());
}

TEST_F(ElectionTest, AFolderOfAnotherKindOrAPathTooLongLeavesTheProcessAlone) {
  auto& log = testing::CaptureLog::instance();
  log.reset();
  std::ofstream(dir_ / "file") << "x";
  ElectionSettings blocked = settings();
  blocked.folder = dir_ / "file" / "QuibRado";
  EXPECT_EQ(elect_single_instance_at(blocked, true, {}, false).kind, Kind::Alone);
  EXPECT_TRUE(log.contains("single instance off: can't listen at "));

  ElectionSettings long_name = settings();
  long_name.name = std::string(120, 'n') + ".sock";
  EXPECT_EQ(elect_single_instance_at(long_name, true, {}, false).kind, Kind::Alone);
}

}  // namespace
}  // namespace pdfdrell::startup

namespace pdfdrell::startup {
namespace {

// Another account reaching the socket (a folder left open, say) is refused.
TEST(SingleInstancePeers, ALaunchOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  testing::TempFolder dir;
  ::chmod(dir.path().c_str(), 0777);
  const fs::path path = dir / "open.sock";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::chmod(path.c_str(), 0777);
  ASSERT_EQ(::listen(listener, 4), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    const std::string line = R"({"open":["/etc/passwd"]})" "\n";
    // The refusing side may already have closed: no SIGPIPE for this child.
    (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    char reply[8];
    const ssize_t n = ::read(fd, reply, sizeof reply);
    ::_exit(n > 0 ? 4 : 0);
  }
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(fd, 0);
  HandOffQueue queue;
  auto served = serve_hand_over(queue, fd);
  ::close(fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(listener);
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error(), "the other process runs as user 65534");
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user got no reply";
}

}  // namespace
}  // namespace pdfdrell::startup
