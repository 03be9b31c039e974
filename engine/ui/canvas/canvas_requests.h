// Requests that menus, overlays and tools on the canvas leave during a frame,
// for the canvas actions step to apply once each, in a fixed order; and the
// small rules that step follows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::ui::canvas {

// A click on a form field that cannot be used.
struct FieldNotice {
  enum class Kind : std::uint8_t { FillingRefused, ReadOnly, NoAction };
  Kind kind = Kind::FillingRefused;
  std::string field;
};

inline constexpr std::string_view kFillingRefused =
    "The document's security settings don't allow filling in form fields";
inline constexpr std::string_view kFieldReadOnlyText = "{name} is read-only";
inline constexpr std::string_view kFieldNoAction = "{name} has no action";

// The notice's English source text; its `{name}` is the field's name.
std::string_view field_notice_text(const FieldNotice& notice);

struct CanvasRequests {
  std::optional<FieldNotice> field_notice;
  std::optional<std::string> plain_notice;
  std::optional<std::string_view> catalog_notice;
  bool copy_selection = false;
  bool copy_comments = false;
  bool ask_signature = false;
  bool ask_initials = false;
  bool open_page_boxes = false;
};

// "Table" and the smallest whole number from 1 that no field named "Table"
// followed by digits already uses ("Table3" beside Table1, Table2_N.0 and
// Table4).
std::string default_field_table_name(std::span<const std::string> field_names);

// The form tool a form-field command selects, or 255 for any other
// command; compared byte for byte.
inline constexpr std::uint8_t kNoFormTool = 255;
std::uint8_t form_tool_for_command(std::string_view command);

}  // namespace pdfdrell::ui::canvas
