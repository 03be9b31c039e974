#include "apps/pdfdrell/app_creator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "apps/pdfdrell/tests/capture_log.h"
#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;

// Records what the creator asked of the application object, in order.
class RecordingApp final : public StartupApp {
 public:
  explicit RecordingApp(std::vector<std::string>* calls) : calls_(calls) {}

  void set_measurement_units(MeasurementUnits) override { note("units"); }
  void load_preferences(std::string_view text) override { note("preferences " + std::string(text)); }
  void set_saved_window_state(std::optional<std::string> text) override {
    note("window " + text.value_or("(none)"));
  }
  void set_ui_scale(float scale) override { note("scale " + std::to_string(scale).substr(0, 3)); }
  void set_motion_probe(std::unique_ptr<MotionProbe> probe) override {
    note(probe ? "motion probe" : "no motion probe");
  }
  void set_hand_over_source(HandOverSource source) override {
    source_ = std::move(source);
    note("hand-over source");
  }
  Expected<ControlEndpoint, std::string> start_control_channel(ui::toolkit::Context&) override {
    note("control");
    if (control_error) return make_unexpected(*control_error);
    return ControlEndpoint{4242, Secret("t0ken")};
  }
  void start_recovery(const fs::path&) override { note("recovery"); }
  void set_dictionary_folder(fs::path) override { note("dictionary"); }
  void show_notice(std::string_view english) override { note("notice " + std::string(english)); }
  void show_notice_fmt(std::string_view english, NoticeValues values) override {
    std::string text(english);
    for (const auto& [k, v] : values) text += " [" + std::string(k) + "=" + v + "]";
    note("notice " + text);
  }
  void create_pdf_from_image_files(std::span<const std::string> files) override {
    note("images " + join(files));
  }
  void reopen_last_session(std::span<const std::string> skip) override {
    note("reopen skipping " + join(skip));
  }
  void add_files_to_combine(std::span<const std::string> files) override {
    note("combine " + join(files));
  }
  void open_file_with_fragment(std::string_view file, PageLayoutChoice layout) override {
    note("open " + std::string(file) +
         (layout.two_pages == PageLayoutChoice::TwoPages::Yes && !layout.continuous ? " two-page"
                                                                                    : ""));
  }
  void apply_deferred_layout(PageLayout layout) override {
    note("layout " + std::to_string(static_cast<int>(layout)));
  }
  Expected<void, std::string> apply_control_setting(std::string_view name,
                                                    std::string_view value) override {
    note("setting " + std::string(name) + "=" + std::string(value));
    if (name == "bad") return make_unexpected(std::string("no such setting"));
    return {};
  }
  void ui(ui::toolkit::Context&) override {}

  std::optional<std::string> control_error;
  HandOverSource source_;

 private:
  static std::string join(std::span<const std::string> items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
  }
  void note(std::string text) { calls_->push_back(std::move(text)); }
  std::vector<std::string>* calls_;
};

class CreatorTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::CaptureLog::instance().reset("trace"); }

  std::vector<std::string> create(const CreatorInput& input, ui::toolkit::Storage* storage = nullptr,
                                  std::optional<std::string> control_error = std::nullopt,
                                  std::optional<std::string>* error = nullptr) {
    std::vector<std::string> calls;
    ui::toolkit::CreationContext creation{context_, storage, std::nullopt, 1.0f, {}};
    creation.renderer.renderer = ui::toolkit::Renderer::OpenGl;
    auto app = create_application(input, creation, [&] {
      auto a = std::make_unique<RecordingApp>(&calls);
      a->control_error = control_error;
      return std::unique_ptr<StartupApp>(std::move(a));
    });
    if (error != nullptr) *error = app ? std::nullopt : std::optional<std::string>(app.error());
    return calls;
  }
  static bool has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // The calls that apply the command line, in order.
  static std::vector<std::string> file_calls(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      for (const char* p : {"open ", "reopen ", "combine ", "images ", "layout ", "setting "}) {
        if (c.starts_with(p)) out.push_back(c);
      }
    }
    return out;
  }

  ui::toolkit::Context context_;
  testing::TempFolder dir_;
};

TEST_F(CreatorTest, CommandLineFilesAndViewSettingsApplyInOrder) {
  struct Case {
    const char* name;
    CreatorInput input;
    std::vector<std::string> calls;
  };
  CreatorInput plain;
  plain.files = {"/a.pdf", "/b.pdf#page=2"};
  plain.view_settings = {{"zoom", "150"}, {"layout", "two-up"}};
  CreatorInput paged = plain;
  paged.two_paged = true;
  paged.files = {"/a.pdf"};
  paged.view_settings = {{"layout", "two-up"}, {"layout", "sideways"}, {"bad", "1"}};
  CreatorInput combine;
  combine.combine = true;
  combine.files = {"/a.pdf", "/b.pdf"};
  CreatorInput images;
  images.create_images = true;
  images.two_paged = true;
  images.files = {"/a.png"};
  images.view_settings = {{"layout", "single"}};
  const Case cases[] = {
      {"plain", plain,
       {"reopen skipping /a.pdf,/b.pdf#page=2", "open /a.pdf", "open /b.pdf#page=2",
        "setting zoom=150", "setting layout=two-up"}},
      {"two-paged", paged,
       {"reopen skipping /a.pdf", "open /a.pdf two-page", "layout 2", "setting bad=1"}},
      {"combine", combine, {"reopen skipping ", "combine /a.pdf,/b.pdf"}},
      {"images", images, {"images /a.png", "setting layout=single"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& log = testing::CaptureLog::instance();
    log.reset("trace");
    EXPECT_EQ(file_calls(create(c.input)), c.calls);
    if (std::string_view(c.name) == "two-paged") {
      EXPECT_TRUE(log.contains("--layout sideways: layout must be single, continuous, two-up or two-page"));
      EXPECT_TRUE(log.contains("--bad 1: no such setting"));
    }
  }
}

TEST_F(CreatorTest, PreferencesComeFromStorageWithTheOlderKeyAsFallback) {
  CreatorInput input;
  auto storage = ui::toolkit::Storage::load(dir_ / "storage.json");
  EXPECT_FALSE(has(create(input, &storage), "preferences {}"));
  storage.set("printdrell", "{\"old\":1}");
  auto calls = create(input, &storage);
  EXPECT_TRUE(has(calls, "preferences {\"old\":1}"));
  EXPECT_TRUE(has(calls, "window (none)"));
  storage.set("pdfdrell", "{\"new\":1}");
  storage.set("window", "w");
  calls = create(input, &storage);
  EXPECT_TRUE(has(calls, "preferences {\"new\":1}"));
  EXPECT_FALSE(has(calls, "preferences {\"old\":1}"));
  EXPECT_TRUE(has(calls, "window w"));
  // Without storage nothing is read, and the scale is set all the same.
  calls = create(input);
  EXPECT_FALSE(has(calls, "window (none)"));
  EXPECT_TRUE(has(calls, "scale 1.0"));
  EXPECT_TRUE(has(calls, "motion probe"));
}

TEST_F(CreatorTest, TheHandOverWakeUpDoesNotOutliveTheWindow) {
  CreatorInput input;
  input.hand_off = std::make_shared<HandOffQueue>();
  std::optional<ui::toolkit::Context> window(std::in_place);
  int posts = 0;
  window->set_repaint_signal(std::make_shared<ui::toolkit::RepaintSignal>([&] { ++posts; }));
  std::vector<std::string> calls;
  HandOverSource source;
  {
    ui::toolkit::CreationContext creation{*window, nullptr, std::nullopt, 1.0f, {}};
    auto app = create_application(input, creation, [&] {
      return std::unique_ptr<StartupApp>(std::make_unique<RecordingApp>(&calls));
    });
    ASSERT_TRUE(app);
    EXPECT_TRUE(input.app_created->load());
    auto* recording = dynamic_cast<RecordingApp*>(app->get());
    input.hand_off->push({HandOffKind::Open, {"/x.pdf"}});
    EXPECT_EQ(posts, 1);
    const auto taken = recording->source_();
    ASSERT_EQ(taken.size(), 1u);
    const auto commands = window->take_commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, ui::toolkit::ViewportCommand::Kind::Restore);
    EXPECT_EQ(commands[1].kind, ui::toolkit::ViewportCommand::Kind::Focus);
    EXPECT_TRUE(recording->source_().empty());
    EXPECT_TRUE(window->take_commands().empty()) << "no commands when nothing was handed over";
  }
  // The window goes; a later launch's push must not reach it.
  window.reset();
  input.hand_off->push({HandOffKind::Open, {"/y.pdf"}});
  EXPECT_EQ(posts, 1);
}

TEST_F(CreatorTest, ControlFileFailuresStopTheWindowWithTheirMessage) {
  CreatorInput input;
  input.control = "/";
  std::optional<std::string> error;
  create(input, nullptr, std::nullopt, &error);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            "--control /: not a file name. Use a control file in a folder only you can write, "
            "such as %USERPROFILE%\\.pdfdrell-control.json");

  input.control = (dir_ / "c.json").string();
  create(input, nullptr, std::string("the port is taken"), &error);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("--control " + *input.control + ": the port is taken. Use"));

  auto& log = testing::CaptureLog::instance();
  log.reset("trace");
  create(input, nullptr, std::nullopt, &error);
  ASSERT_FALSE(error) << *error;
  std::ifstream in(dir_ / "c.json");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "{\"pid\":" + std::to_string(::getpid()) + ",\"port\":4242,\"token\":\"t0ken\"}");
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "c.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may read the token";
  EXPECT_TRUE(log.contains("UI control channel on 127.0.0.1:4242 (connection details in "));
  EXPECT_FALSE(log.contains("t0ken")) << "the token is never logged";
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "the temporary folder is gone";
}

TEST(PageLayouts, TheFourWords) {
  EXPECT_EQ(parse_page_layout("single"), PageLayout::Single);
  EXPECT_EQ(parse_page_layout("continuous"), PageLayout::Continuous);
  EXPECT_EQ(parse_page_layout("two-up"), PageLayout::TwoUp);
  EXPECT_EQ(parse_page_layout("two-page"), PageLayout::TwoPage);
  EXPECT_FALSE(parse_page_layout("Single"));
}

}  // namespace
}  // namespace pdfdrell::startup
