// The application object that stands in until the UI frame's AppState takes
// its place (see startup_app.h): an empty window that lists the documents it
// was asked to open, takes files from later launches, and keeps the saved
// preferences and window state as they were.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/pdfdrell/startup_app.h"

namespace pdfdrell::startup {

class PlaceholderApp final : public StartupApp {
 public:
  PlaceholderApp() = default;
  ~PlaceholderApp() override;

  // StartupApp
  void set_measurement_units(MeasurementUnits units) override { units_ = units; }
  void load_preferences(std::string_view text) override { preferences_ = std::string(text); }
  void set_saved_window_state(std::optional<std::string> text) override {
    window_state_ = std::move(text);
  }
  void set_ui_scale(float scale) override { ui_scale_ = scale; }
  void set_motion_probe(std::unique_ptr<MotionProbe> probe) override { motion_ = std::move(probe); }
  void set_hand_over_source(HandOverSource source) override { hand_over_ = std::move(source); }
  Expected<ControlEndpoint, std::string> start_control_channel(ui::toolkit::Context&) override;
  void start_recovery(const std::filesystem::path&) override {}
  void set_dictionary_folder(std::filesystem::path folder) override {
    dictionary_folder_ = std::move(folder);
  }
  void show_notice(std::string_view english) override;
  void show_notice_fmt(std::string_view english, NoticeValues values) override;
  void create_pdf_from_image_files(std::span<const std::string> files) override;
  void reopen_last_session(std::span<const std::string>) override {}
  void add_files_to_combine(std::span<const std::string> files) override;
  void open_file_with_fragment(std::string_view file, PageLayoutChoice layout) override;
  void apply_deferred_layout(PageLayout) override {}
  Expected<void, std::string> apply_control_setting(std::string_view name,
                                                    std::string_view value) override;

  // App
  void logic(ui::toolkit::Context& context) override;
  void ui(ui::toolkit::Context& context) override;
  void save(ui::toolkit::Storage& storage) override;

  const std::vector<std::string>& documents() const { return documents_; }
  const std::string& notice() const { return notice_; }

 private:
  MeasurementUnits units_ = MeasurementUnits::Metric;
  std::optional<std::string> preferences_;
  std::optional<std::string> window_state_;
  float ui_scale_ = 1;
  std::unique_ptr<MotionProbe> motion_;
  std::optional<std::chrono::steady_clock::time_point> last_motion_probe_;
  HandOverSource hand_over_;
  std::optional<std::filesystem::path> dictionary_folder_;
  std::vector<std::string> documents_;  // display names, in the order opened
  std::string notice_;
};

}  // namespace pdfdrell::startup
