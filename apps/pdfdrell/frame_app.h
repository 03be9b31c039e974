// The window's application object as start-up sees it: each start-up call is
// forwarded to the UI frame's AppState, which the window shell then drives.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "apps/pdfdrell/startup_app.h"
#include "engine/ui/app/app_state.h"

namespace pdfdrell::startup {

class FrameApp final : public StartupApp {
 public:
  explicit FrameApp(std::unique_ptr<ui::app::AppState> state);
  ~FrameApp() override;

  // StartupApp
  void set_measurement_units(MeasurementUnits units) override { units_ = units; }
  void load_preferences(std::string_view text) override { state_->load_preferences(text); }
  void set_saved_window_state(std::optional<std::string> text) override {
    state_->set_saved_window_state(std::move(text));
  }
  void set_ui_scale(float scale) override { state_->set_ui_scale(scale); }
  void set_motion_probe(std::unique_ptr<MotionProbe> probe) override { motion_ = std::move(probe); }
  // The application object takes the second process's requests in its own
  // step of the frame logic, where it also brings the window to the front.
  void set_hand_over_source(HandOverSource source) override;
  Expected<ControlEndpoint, std::string> start_control_channel(ui::toolkit::Context&) override;
  void start_recovery(const std::filesystem::path&) override {}
  void set_dictionary_folder(std::filesystem::path folder) override {
    dictionary_folder_ = std::move(folder);
  }
  void show_notice(std::string_view english) override { state_->show_notice(english); }
  void show_notice_fmt(std::string_view english, NoticeValues values) override {
    state_->show_notice_fmt(english, values);
  }
  void create_pdf_from_image_files(std::span<const std::string> files) override;
  void reopen_last_session(std::span<const std::string>) override {}
  void add_files_to_combine(std::span<const std::string> files) override;
  void open_file_with_fragment(std::string_view file, PageLayoutChoice layout) override;
  void apply_deferred_layout(PageLayout layout) override;
  Expected<void, std::string> apply_control_setting(std::string_view name,
                                                    std::string_view value) override;

  // App
  void raw_input_hook(ui::toolkit::Context& context, ui::toolkit::RawInput& input) override {
    state_->raw_input_hook(context, input);
  }
  void logic(ui::toolkit::Context& context) override;
  void ui(ui::toolkit::Context& context) override { state_->ui(context); }
  void save(ui::toolkit::Storage& storage) override { state_->save(storage); }
  void on_exit() override { state_->on_exit(); }
  std::array<float, 4> clear_color() const override { return state_->clear_color(); }

  ui::app::AppState& state() { return *state_; }

 private:
  std::unique_ptr<ui::app::AppState> state_;
  MeasurementUnits units_ = MeasurementUnits::Metric;
  std::unique_ptr<MotionProbe> motion_;
  std::optional<std::chrono::steady_clock::time_point> last_motion_probe_;
  std::optional<std::filesystem::path> dictionary_folder_;
};

ui::app::PageLayoutChoice to_frame_layout(PageLayoutChoice layout);

}  // namespace pdfdrell::startup
