#include "engine/ui/app/app_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/panic.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps the records of the frame guard's target; the façade takes one logger per process.
class GuardLog final : public log::Logger {
 public:
  static GuardLog& instance() {
    static GuardLog* logger = [] {
      auto* l = new GuardLog;
      log::set_logger(l);
      log::set_max_level(log::Level::Info);
      return l;
    }();
    return *logger;
  }
  bool enabled(log::Level, std::string_view) const override { return true; }
  void log(log::Level, std::string_view target, std::string_view message) override {
    if (target != "pdfdrell_ui::app_guard") return;
    std::lock_guard lock(mutex_);
    lines_.emplace_back(message);
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("frame-test-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string pdf(const std::string& name, int pages) const {
    std::ofstream(path_ / name, std::ios::binary) << testing::pdf_with_pages(pages);
    return (path_ / name).string();
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The logic and drawing steps do what the test asks: nothing, or fault.
class ScriptedApp : public AppState {
 public:
  std::function<void()> logic_work;
  std::function<void()> draw_work;
  bool draw_for_real = false;
  int snapshots = 0;
  bool snapshot_faults = false;

 protected:
  void frame_logic(toolkit::Context& context) override {
    AppState::frame_logic(context);
    if (logic_work) logic_work();
  }
  void draw_frame(toolkit::Context& context) override {
    if (draw_for_real) AppState::draw_frame(context);
    if (draw_work) draw_work();
  }
  void write_recovery_snapshot() override {
    ++snapshots;
    if (snapshot_faults) throw std::runtime_error("disk full");
  }
};

std::string notice_text(const AppState& app) { return app.notice() ? app.notice()->text : ""; }

// Runs frames until `done` or the time is up; the worker's replies arrive between them.
bool run_frames_until(AppState& app, toolkit::Context& context, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < until) {
    app.logic(context);
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(OpenParameters, FragmentsGiveDestinations) {
  struct Case {
    std::string_view fragment;
    Destination expected;
  };
  const Case cases[] = {
      {"", std::monostate{}},
      {"page=3", ExplicitDestination{2}},
      {"PAGE= +4 ", ExplicitDestination{3}},
      {"page=0", std::monostate{}},
      {"page=-1", std::monostate{}},
      {"page=two", std::monostate{}},
      {"page=99999999999999999999999", std::monostate{}},
      {"zoom=200", std::monostate{}},
      {"nameddest=Intro&page=2", ExplicitDestination{1}},
      {"page=2#nameddest=Intro", NamedDestination{"Intro"}},
      {"nameddest=", std::monostate{}},
      {"Chapter1", NamedDestination{"Chapter1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fragment));
    EXPECT_EQ(parse_open_parameters(c.fragment), c.expected);
  }
}

TEST(PageLayouts, NamesGiveChoices) {
  EXPECT_EQ(parse_page_layout("single"), (PageLayoutChoice{0, false}));
  EXPECT_EQ(parse_page_layout("continuous"), (PageLayoutChoice{0, true}));
  EXPECT_EQ(parse_page_layout("two-up"), (PageLayoutChoice{1, true}));
  EXPECT_EQ(parse_page_layout("two-page"), (PageLayoutChoice{1, false}));
  EXPECT_EQ(parse_page_layout("two-up-single"), (PageLayoutChoice{1, false}));
  EXPECT_FALSE(parse_page_layout("Two-Up"));
}

TEST(ThreadStack, ByteCountsAndTheDefault) {
  EXPECT_EQ(parse_thread_stack_size(std::nullopt), kDefaultThreadStack);
  EXPECT_EQ(parse_thread_stack_size("+"), kDefaultThreadStack);
  EXPECT_EQ(parse_thread_stack_size("+12a"), kDefaultThreadStack);
  EXPECT_EQ(parse_thread_stack_size("-5"), kDefaultThreadStack);
  EXPECT_EQ(parse_thread_stack_size("+4194304"), 4194304u);
  EXPECT_EQ(parse_thread_stack_size("99999999999999999999999999"), kDefaultThreadStack);
}

TEST(OpeningBeforeTheFirstFrame, OpensAtOnceWithTabDestinationAndNotices) {
  Folder dir;
  const std::string a = dir.pdf("a.pdf", 3);
  auto app = AppState::start_services();
  EXPECT_EQ(app->open_file_with_fragment(a + "#page=2", std::nullopt, {}), OpenOutcome::OpenedNow);
  ASSERT_EQ(app->tabs().size(), 1u);
  EXPECT_EQ(app->tabs()[0].name, "a.pdf");
  EXPECT_EQ(app->tabs()[0].page_count, 3u);
  EXPECT_EQ(app->tabs()[0].current_page, 1u);
  EXPECT_EQ(app->active_tab(), 0u);
  EXPECT_TRUE(app->pending_opens().empty()) << "no worker before the first frame";

  // The same file again is brought forward, never opened twice.
  EXPECT_EQ(app->open_file_with_fragment(a, std::nullopt, {}), OpenOutcome::AlreadyOpen);
  EXPECT_EQ(app->tabs().size(), 1u);

  EXPECT_EQ(app->open_file_with_fragment(a + "#page=9", std::nullopt, {}), OpenOutcome::AlreadyOpen);
  EXPECT_EQ(notice_text(*app), "The linked PDF opened, but its page destination was out of range.");

  // A file whose name holds "#" opens as written.
  const std::string hashed = dir.pdf("b#page=2.pdf", 1);
  EXPECT_EQ(app->open_file_with_fragment(hashed, std::nullopt, {1, false}), OpenOutcome::OpenedNow);
  ASSERT_EQ(app->tabs().size(), 2u);
  EXPECT_EQ(app->tabs()[1].current_page, 0u);
  EXPECT_TRUE(app->tabs()[1].two_pages);
  EXPECT_FALSE(app->tabs()[1].continuous);

  EXPECT_EQ(app->open_file_with_fragment((dir / "missing.pdf").string(), std::nullopt, {}),
            OpenOutcome::Failed);
  EXPECT_EQ(notice_text(*app), "Couldn't read missing.pdf: No such file or directory (os error 2)");

  std::ofstream(dir / "junk.pdf") << "not a pdf at all";
  EXPECT_EQ(app->open_file_with_fragment((dir / "junk.pdf").string(), std::nullopt, {}),
            OpenOutcome::Failed);
  EXPECT_TRUE(notice_text(*app).starts_with("Couldn't open junk.pdf: the file is not a readable PDF: "))
      << notice_text(*app);

  // A FIFO at the path is refused without blocking.
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  EXPECT_EQ(app->open_file_with_fragment((dir / "pipe.pdf").string(), std::nullopt, {}),
            OpenOutcome::Failed);
  EXPECT_EQ(notice_text(*app), "Couldn't read pipe.pdf: not a regular file");
  EXPECT_EQ(app->tabs().size(), 2u);
}

TEST(OpeningAfterTheFirstFrame, TheWorkerOpensInOrderAndReportsFailures) {
  Folder dir;
  toolkit::Context context;
  auto app = AppState::start_services();
  app->logic(context);  // the first frame keeps the context
  const std::string a = dir.pdf("a.pdf", 2), b = dir.pdf("b.pdf", 5);
  EXPECT_EQ(app->open_file_with_fragment(a + "#page=2", std::nullopt, {}), OpenOutcome::OnItsWay);
  EXPECT_EQ(app->open_file_with_fragment(b, std::nullopt, {}), OpenOutcome::OnItsWay);
  // Asked again while in flight: merged into the waiting open.
  EXPECT_EQ(app->open_file_with_fragment(b, std::nullopt, {}), OpenOutcome::OnItsWay);
  EXPECT_LE(app->pending_opens().size(), 2u);
  EXPECT_EQ(app->open_file_with_fragment((dir / "missing.pdf").string(), std::nullopt, {}),
            OpenOutcome::OnItsWay);

  ASSERT_TRUE(run_frames_until(*app, context, [&] {
    return app->tabs().size() == 2 && app->pending_opens().empty();
  }));
  EXPECT_EQ(app->tabs()[0].name, "a.pdf");
  EXPECT_EQ(app->tabs()[0].current_page, 1u);
  EXPECT_EQ(app->tabs()[1].name, "b.pdf");
  EXPECT_EQ(app->tabs()[1].page_count, 5u);
  EXPECT_EQ(app->active_tab(), 1u);
  EXPECT_EQ(notice_text(*app), "Couldn't open missing.pdf: No such file or directory (os error 2)");
}

TEST(OpeningAfterTheFirstFrame, SeventeenthPathWaitsInTheQueueThenOpens) {
  Folder dir;
  toolkit::Context context;
  auto app = AppState::start_services();
  app->logic(context);
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) paths.push_back(dir.pdf("f" + std::to_string(i) + ".pdf", 1));
  for (const std::string& path : paths) app->open_file_with_fragment(path, std::nullopt, {});
  EXPECT_LE(app->pending_opens().size(), 16u);
  EXPECT_EQ(app->pending_opens().size() + app->open_queue().size(), 20u);
  ASSERT_TRUE(run_frames_until(*app, context, [&] { return app->tabs().size() == 20; }));
  // Tabs come in the order their documents finish opening; every file opens once.
  std::set<std::string> names;
  for (const auto& tab : app->tabs()) names.insert(tab.name);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(names.contains("f" + std::to_string(i) + ".pdf")) << i;
}

TEST(OpeningProtectedFiles, BothRoadsEndInThePasswordPromptWithoutANotice) {
  Folder dir;
  const std::string plain = dir.pdf("plain.pdf", 1);
  const std::string locked = (dir / "locked.pdf").string();
  const std::string command =
      "qpdf --encrypt user owner 256 -- '" + plain + "' '" + locked + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "qpdf could not encrypt";

  auto at_once = AppState::start_services();
  EXPECT_EQ(at_once->open_file_with_fragment(locked + "#page=1", std::nullopt, {1, true}),
            OpenOutcome::OpenedNow);
  ASSERT_TRUE(at_once->password_prompt());
  EXPECT_EQ(at_once->password_prompt()->name, "locked.pdf");
  EXPECT_FALSE(at_once->password_prompt()->message);
  EXPECT_EQ(at_once->password_prompt()->destination, Destination(ExplicitDestination{0}));
  EXPECT_EQ(at_once->password_prompt()->layout, (PageLayoutChoice{1, true}));
  EXPECT_TRUE(at_once->tabs().empty());
  EXPECT_FALSE(at_once->notice());

  toolkit::Context context;
  auto later = AppState::start_services();
  later->logic(context);
  EXPECT_EQ(later->open_file_with_fragment(locked, std::nullopt, {}), OpenOutcome::OnItsWay);
  ASSERT_TRUE(run_frames_until(*later, context, [&] { return later->password_prompt().has_value(); }));
  EXPECT_FALSE(later->password_prompt()->message);
  ASSERT_TRUE(later->password_prompt()->bytes);
  EXPECT_FALSE(later->password_prompt()->bytes->empty());
  EXPECT_FALSE(later->notice());
}

TEST(OpenWorker, StoppedWorkerRefusesAndClosesWaitingChannels) {
  auto worker = OpenWorker::start();
  ASSERT_TRUE(worker);
  (*worker)->stop();
  auto [job, reply] = OpenJob::make({}, 1, "a.pdf", std::nullopt,
                                    OpenSource{OpenSource::Bytes{std::make_shared<const ByteVector>()}},
                                    std::nullopt);
  auto sent = (*worker)->send(std::move(job), false);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "the document-open worker has stopped");
  std::optional<OpenReply> out;
  EXPECT_EQ(reply->poll(out), OpenReplyChannel::State::Closed);
}

TEST(FrameGuard, CountsFaultyFramesAndGivesUpOnTheThird) {
  GuardLog::instance().take();
  ScriptedApp app;
  toolkit::Context context;
  auto frame = [&](bool logic_faults) {
    app.logic_work = logic_faults ? std::function<void()>([] { throw std::runtime_error("boom"); })
                                  : std::function<void()>();
    app.logic(context);
    app.ui(context);
  };
  frame(true);
  EXPECT_EQ(app.consecutive_panicked_frames(), 1u);
  EXPECT_EQ(notice_text(app), "That didn't work: an internal error stopped it (boom).");
  frame(true);
  EXPECT_EQ(app.consecutive_panicked_frames(), 2u);
  frame(false);
  EXPECT_EQ(app.consecutive_panicked_frames(), 0u);
  frame(true);
  EXPECT_EQ(app.consecutive_panicked_frames(), 1u) << "a clean frame resets the count";
  frame(true);
  EXPECT_THROW(frame(true), InternalError);
  EXPECT_EQ(app.snapshots, 5) << "the third frame still snapshots before giving up";
  const std::vector<std::string> lines = GuardLog::instance().take();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "a frame panicked and was caught: boom");
}

TEST(FrameGuard, ResetsModalStateAndKeepsGoingWhenTheSnapshotFaults) {
  GuardLog::instance().take();
  ScriptedApp app;
  app.snapshot_faults = true;
  app.tabs_for_testing().resize(3);
  app.set_active_tab(5);
  app.open_dialog() = DialogKind::About;
  app.palette_open() = true;
  app.logic_work = [] { throw 42; };
  toolkit::Context context;
  app.logic(context);
  EXPECT_EQ(app.active_tab(), 2u);
  EXPECT_FALSE(app.open_dialog());
  EXPECT_FALSE(app.palette_open());
  EXPECT_EQ(notice_text(app), "That didn't work: an internal error stopped it (unknown error).");
  const std::vector<std::string> lines = GuardLog::instance().take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "a frame panicked and was caught: unknown error");
  EXPECT_EQ(lines[1], "snapshotting unsaved documents after a frame panic failed: disk full");

  app.tabs_for_testing().clear();
  app.ui(context);
  app.logic(context);
  EXPECT_EQ(app.active_tab(), std::nullopt);
}

TEST(FrameGuard, NoticeFillsTheMessageOnce) {
  ScriptedApp app;
  app.logic_work = [] { throw std::runtime_error("{m} and {m}"); };
  toolkit::Context context;
  app.logic(context);
  EXPECT_EQ(notice_text(app), "That didn't work: an internal error stopped it ({m} and {m}).");
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.start());
  }
  toolkit::testing::XvfbServer xvfb_;
};

TEST_F(WindowTest, ACommandLineFileGetsATabAndFaultyDrawingIsCaughtTwice) {
  GuardLog::instance().take();
  Folder dir;
  const std::string a = dir.pdf("a.pdf", 4);
  const std::string b = dir.pdf("b.pdf", 1);
  toolkit::WindowOptions options;
  options.title = "Quib Rado";
  options.inner_width = 640;
  options.inner_height = 480;
  options.renderer = toolkit::Renderer::OpenGl;
  // The window closes itself once both tabs are there; the cap only stops
  // a run that never gets there, so a slow open worker is no failure.
  options.max_passes = 20000;
  ScriptedApp* seen = nullptr;
  std::uint64_t last_pass = 0;
  std::size_t tabs_at_close = 0;
  std::uint32_t count_after_faults = 99;
  auto result = toolkit::run_native("Quib Rado", options, [&](toolkit::CreationContext& creation)
                                        -> Expected<std::unique_ptr<toolkit::App>, std::string> {
    auto app = std::make_unique<ScriptedApp>();
    app->draw_for_real = true;
    app->open_file_with_fragment(a, std::nullopt, {});
    ScriptedApp* raw = app.get();
    seen = raw;
    toolkit::Context* context = &creation.context;
    raw->draw_work = [raw, context, &last_pass, &tabs_at_close, &count_after_faults, b] {
      const std::uint64_t pass = context->pass_number();
      last_pass = pass;
      context->request_repaint();
      if (pass == 3) raw->open_file_with_fragment(b, std::nullopt, {});
      if (pass == 5 || pass == 6) throw std::runtime_error("drawing failed");
      if (pass == 8) count_after_faults = raw->consecutive_panicked_frames();
      if (pass > 8 && raw->tabs().size() == 2) {
        tabs_at_close = raw->tabs().size();
        context->send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
      }
    };
    return std::unique_ptr<toolkit::App>(std::move(app));
  });
  ASSERT_TRUE(result) << result.error().debug_description();
  (void)seen;
  EXPECT_GT(last_pass, 8u) << "the window kept running after two faulty frames";
  EXPECT_EQ(count_after_faults, 0u);
  EXPECT_EQ(tabs_at_close, 2u);
  const std::vector<std::string> lines = GuardLog::instance().take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "a frame panicked and was caught: drawing failed");
}

}  // namespace
}  // namespace pdfdrell::ui::app
