// The application creator: called once by the window shell after the window
// and its renderer exist. It builds the application object, ties it to the
// window (icon, hand-over from later launches, control channel, renderer
// notice) and applies the command line's files and view settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/pdfdrell/single_instance.h"
#include "apps/pdfdrell/startup_app.h"
#include "engine/base/expected.h"
#include "engine/base/secret.h"
#include "engine/ui/toolkit/app.h"

namespace pdfdrell::startup {

struct CreatorInput {
  std::vector<std::string> files;  // absolute, possibly with a "#" fragment
  std::vector<std::pair<std::string, std::string>> view_settings;
  std::optional<std::string> control;
  bool create_images = false;
  bool combine = false;
  bool two_paged = false;
  std::shared_ptr<HandOffQueue> hand_off;  // when this process listens
  // Shared with start-up: set once the creator has run.
  std::shared_ptr<std::atomic<bool>> app_created = std::make_shared<std::atomic<bool>>(false);
};

Expected<std::unique_ptr<ui::toolkit::App>, std::string> create_application(
    const CreatorInput& input, ui::toolkit::CreationContext& creation, const AppFactory& factory);

// "single", "continuous", "two-up" or "two-page".
std::optional<PageLayout> parse_page_layout(std::string_view text);

// Installs the wake-up that asks the window for a repaint; it holds the
// window's repaint signal weakly and does nothing once the window is gone.
void install_hand_over_wake_up(HandOffQueue& queue, const ui::toolkit::Context& context);
// Takes the pending requests; when there were any, asks the window to leave
// the minimised state and take the focus.
HandOverSource make_hand_over_source(std::shared_ptr<HandOffQueue> queue,
                                     ui::toolkit::Context& context);

// {"pid":..,"port":..,"token":".."}, no line feed.
std::string control_file_json(long pid, std::uint16_t port, const Secret& token);
// Writes the file through an owner-only temporary folder beside it.
Expected<void, std::string> write_control_file(const std::filesystem::path& path,
                                               std::string_view json);

// "Recovery" and "Dictionary" under the portable folder, else under the
// persistent local folder.
std::optional<std::filesystem::path> recovery_folder();
std::optional<std::filesystem::path> dictionary_folder();
// Read once per process from the locale's measurement setting.
MeasurementUnits system_measurement_units();

}  // namespace pdfdrell::startup
