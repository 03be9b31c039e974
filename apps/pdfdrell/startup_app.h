// What start-up needs of the application object. FrameApp (frame_app.h)
// forwards each call to the UI frame's AppState.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/pdfdrell/motion.h"
#include "apps/pdfdrell/single_instance.h"
#include "engine/base/expected.h"
#include "engine/base/secret.h"
#include "engine/ui/toolkit/app.h"

namespace pdfdrell::startup {

enum class MeasurementUnits { Metric, Us };

enum class PageLayout { Single, Continuous, TwoUp, TwoPage };

// How an opened document is laid out: two pages side by side or not, or the
// tab's own layout kept.
struct PageLayoutChoice {
  enum class TwoPages { No = 0, Yes = 1, Keep = 2 };
  TwoPages two_pages = TwoPages::Keep;
  bool continuous = true;
  friend bool operator==(const PageLayoutChoice&, const PageLayoutChoice&) = default;
};

// The hand-over requests of later launches, taken whole each frame.
using HandOverSource = std::function<std::vector<HandOffRequest>()>;

struct ControlEndpoint {
  std::uint16_t port = 0;
  Secret token;  // never logged; only the control file holds it
};

using NoticeValues = std::span<const std::pair<std::string_view, std::string>>;

class StartupApp : public ui::toolkit::App {
 public:
  virtual void set_measurement_units(MeasurementUnits units) = 0;
  virtual void load_preferences(std::string_view text) = 0;
  virtual void set_saved_window_state(std::optional<std::string> text) = 0;
  virtual void set_ui_scale(float scale) = 0;
  virtual void set_motion_probe(std::unique_ptr<MotionProbe> probe) = 0;
  virtual void set_hand_over_source(HandOverSource source) = 0;
  // Starts the loopback control channel; its error fails the window.
  virtual Expected<ControlEndpoint, std::string> start_control_channel(
      ui::toolkit::Context& context) = 0;
  virtual void start_recovery(const std::filesystem::path& folder) = 0;
  virtual void set_dictionary_folder(std::filesystem::path folder) = 0;
  // English text, translated first, then {name} placeholders filled.
  virtual void show_notice(std::string_view english) = 0;
  virtual void show_notice_fmt(std::string_view english, NoticeValues values) = 0;
  virtual void create_pdf_from_image_files(std::span<const std::string> files) = 0;
  virtual void reopen_last_session(std::span<const std::string> skip) = 0;
  virtual void add_files_to_combine(std::span<const std::string> files) = 0;
  // A path possibly followed by "#" and PDF open parameters.
  virtual void open_file_with_fragment(std::string_view file, PageLayoutChoice layout) = 0;
  // The deferred layout choice, applied to the documents that wait for it.
  virtual void apply_deferred_layout(PageLayout layout) = 0;
  virtual Expected<void, std::string> apply_control_setting(std::string_view name,
                                                            std::string_view value) = 0;
};

// AppState::start_services: a new application object with its defaults.
using AppFactory = std::function<std::unique_ptr<StartupApp>()>;

}  // namespace pdfdrell::startup
