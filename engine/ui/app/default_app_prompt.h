// The once-per-user offer to become the default application for PDF files.
// The decision is taken on the first drawn frame from an environment
// variable, a marker file and the desktop's own records (the program's
// desktop file and mimeapps.list under the XDG folders); the answer goes into
// the marker file so that the user is asked only once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"

namespace pdfdrell::ui::app {

enum class DefaultPromptState : std::uint8_t {
  AskRegisteredForUser = 0,
  AskRegisteredForMachine = 1,
  Undecided = 2,
  Hidden = 3,
  FollowUp = 5,
};

inline constexpr std::string_view kDefaultAskVariable = "QUIBSIGN_ASK_DEFAULT";
inline constexpr std::string_view kDefaultMarkerName = "default-asked";
inline constexpr std::string_view kAnswerOpenedSettings = "opened Windows Settings";
inline constexpr std::string_view kAnswerNotNow = "not now";
// The desktop entry that registers the program for its file types.
inline constexpr std::string_view kDesktopFileName = "app.quib.rado.desktop";
inline constexpr std::string_view kPdfMimeType = "application/pdf";

enum class Registration : std::uint8_t { None, User, Machine };

// What the decision reads, gathered from the environment and the disk.
struct DefaultAppFacts {
  std::optional<std::string> ask_variable;  // the raw value of QUIBSIGN_ASK_DEFAULT
  bool marker_exists = false;
  Registration registration = Registration::None;
  // The desktop entries mimeapps.list names for application/pdf, in the
  // order the desktop tries them.
  std::vector<std::string> pdf_handlers;
};

struct DefaultPromptDecision {
  DefaultPromptState state = DefaultPromptState::Hidden;
  bool dry_run = false;
};

DefaultPromptDecision decide_default_prompt(const DefaultAppFacts& facts);

// The XDG folders the facts are read from; empty values follow the XDG defaults.
struct DesktopFolders {
  std::optional<std::filesystem::path> settings_folder;  // holds the marker file
  std::filesystem::path data_home;                        // ~/.local/share
  std::vector<std::filesystem::path> data_dirs;           // /usr/local/share, /usr/share
  std::filesystem::path config_home;                      // ~/.config
  std::vector<std::filesystem::path> config_dirs;         // /etc/xdg
};
// From LOCALAPPDATA, HOME and the XDG variables. The settings folder is
// "Quib Rado" under LOCALAPPDATA when set, else under the XDG config home;
// none without either.
DesktopFolders desktop_folders_from_environment();
DefaultAppFacts read_default_app_facts(const DesktopFolders& folders);

// The handlers of application/pdf in the [Default Applications] section of
// one mimeapps.list text.
std::vector<std::string> pdf_handlers_in_mimeapps(std::string_view text);
// The text with application/pdf set to our desktop entry alone in the
// [Default Applications] section, every other line kept.
std::string mimeapps_with_pdf_default(std::string_view text);

// Makes the program the PDF handler of the user: writes the user's
// mimeapps.list (temporary file, then rename).
Expected<void, std::string> make_default_pdf_application(const DesktopFolders& folders);
// Writes the answer as the marker file's whole content.
Expected<void, std::string> record_default_app_answer(const DesktopFolders& folders,
                                                      std::string_view answer);

// The prompt's state in the application object, with its answers.
class DefaultAppPrompt {
 public:
  using MakeDefault = std::function<void()>;
  using RecordAnswer = std::function<void(std::string_view)>;

  DefaultAppPrompt(MakeDefault make_default, RecordAnswer record)
      : make_default_(std::move(make_default)), record_(std::move(record)) {}

  DefaultPromptState state() const { return state_; }
  bool dry_run() const { return dry_run_; }
  bool showing() const;

  // Only while undecided; the first drawn frame calls it.
  void decide(const DefaultAppFacts& facts);
  // The dialog's buttons. Failures to change the default or to write the
  // marker are ignored: the state still moves on so the prompt does not
  // come back in this run.
  void make_it_the_default();
  void not_now();
  void done();
  // A click outside the dialog or Escape.
  void dismiss();

  struct Page {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    std::optional<std::string> note;
  };
  // What the dialog shows in the current state; none when hidden.
  std::optional<Page> page() const;

 private:
  MakeDefault make_default_;
  RecordAnswer record_;
  DefaultPromptState state_ = DefaultPromptState::Undecided;
  bool dry_run_ = false;
};

}  // namespace pdfdrell::ui::app
