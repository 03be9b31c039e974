// The inside of the Duze & Dido signature dialog: the creation panel of the
// signing tools, connected to the file picker it asks for and, once the user
// accepts, to the saved signature or initials and the tool that places them.
// The application is reached through a narrow host, so that the dialog does
// not depend on the window's state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::canvas {

// What the creation panel answers for a frame.
struct FillRadoPanelFlags {
  bool accepted = false;         // the user confirmed the new signature or initials
  bool close_requested = false;
  bool file_wanted = false;      // choose an image or photo file
};

// Handed to the picker and given back with its result: the result is used
// only while the dialog is still open at the same generation and flags.
struct FillRadoPickerContext {
  std::uint64_t generation = 0;
  bool initials = false;
  bool photo = false;
  friend bool operator==(const FillRadoPickerContext&, const FillRadoPickerContext&) = default;
};

// One open-file request for the dialog's image.
struct FillRadoPickerRequest {
  FillRadoPickerContext context;
  std::string filter_name;  // "Photo" or "Image", translated
  std::array<std::string_view, 3> extensions{"png", "jpg", "jpeg"};
};

// The dialog host's record for this dialog.
struct FillRadoDialogRecord {
  bool accepted = false;         // in this frame
  bool close_requested = false;
};

inline constexpr std::uint8_t kFillRadoTool = 6;
inline constexpr std::uint8_t kFillRadoSignature = 6;
inline constexpr std::uint8_t kFillRadoInitials = 7;

class FillRadoDialogHost {
 public:
  virtual ~FillRadoDialogHost() = default;
  // Draws the creation panel with the current palette and the editor record.
  virtual FillRadoPanelFlags show_panel(toolkit::PaintRect area) = 0;
  virtual bool initials() const = 0;  // the dialog makes initials
  virtual bool photo() const = 0;     // the photo tab is active
  // The open-dialog generation after it was brought up to date.
  virtual std::uint64_t dialog_generation() = 0;
  // Starts the picker, or queues it behind an open one with the notice
  // "Another file dialog is still open. This one will open when it closes."
  virtual void request_picker(FillRadoPickerRequest request) = 0;
  // Takes the editor's record out (the one left behind keeps its settings
  // but no appearance) and stores what it holds in the signature or the
  // initials slot, which is emptied when the record holds nothing usable.
  virtual void store_editor(bool initials) = 0;
  // The current tool and the remembered Duze & Dido sub-kind.
  virtual void choose_tool(std::uint8_t kind, std::uint8_t sub_kind) = 0;
  virtual void clear_notice() = 0;
};

// One frame of the dialog body.
void show_fill_rado_dialog(toolkit::PaintRect area, FillRadoDialogHost& host, FillRadoDialogRecord& record);

}  // namespace pdfdrell::ui::canvas
