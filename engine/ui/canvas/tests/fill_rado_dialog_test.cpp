// The Duze & Dido signature dialog against a host that records what it is asked.
#include "engine/ui/canvas/fill_rado_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pdfdrell::ui::canvas {
namespace {

struct Appearance {
  std::string what;
};

// The application's state as far as the dialog reaches it.
class FakeHost final : public FillRadoDialogHost {
 public:
  FillRadoPanelFlags next;
  bool initials_flag = false;
  bool photo_flag = false;
  std::uint64_t generation = 4;
  std::string editor = "drawn strokes";
  std::optional<Appearance> saved_signature{Appearance{"old signature"}};
  std::optional<Appearance> saved_initials{Appearance{"old initials"}};
  std::uint8_t tool = 0, sub_kind = 0, remembered = 0;
  std::optional<std::string> notice{"Pick a signature"};
  std::vector<FillRadoPickerRequest> pickers;

  FillRadoPanelFlags show_panel(toolkit::PaintRect) override { return next; }
  bool initials() const override { return initials_flag; }
  bool photo() const override { return photo_flag; }
  std::uint64_t dialog_generation() override { return generation; }
  void request_picker(FillRadoPickerRequest request) override { pickers.push_back(std::move(request)); }
  void store_editor(bool for_initials) override {
    std::optional<Appearance> made;
    if (!editor.empty()) made = Appearance{std::exchange(editor, {})};
    (for_initials ? saved_initials : saved_signature) = made;
  }
  void choose_tool(std::uint8_t kind, std::uint8_t sub) override {
    tool = kind;
    sub_kind = remembered = sub;
  }
  void clear_notice() override { notice.reset(); }
};

TEST(FillRadoDialog, AcceptingStoresTheSignatureAndPicksThePlacingTool) {
  FakeHost host;
  FillRadoDialogRecord record;
  host.next.accepted = true;
  show_fill_rado_dialog({0, 0, 520, 400}, host, record);
  EXPECT_TRUE(record.accepted);
  EXPECT_TRUE(record.close_requested);
  EXPECT_EQ(host.saved_signature->what, "drawn strokes");
  EXPECT_EQ(host.saved_initials->what, "old initials");
  EXPECT_EQ(host.tool, kFillRadoTool);
  EXPECT_EQ(host.sub_kind, kFillRadoSignature);
  EXPECT_EQ(host.remembered, kFillRadoSignature);
  EXPECT_FALSE(host.notice);
}

TEST(FillRadoDialog, AcceptingInitialsLeavesTheSignature) {
  FakeHost host;
  host.initials_flag = true;
  FillRadoDialogRecord record;
  host.next.accepted = true;
  show_fill_rado_dialog({0, 0, 520, 400}, host, record);
  EXPECT_EQ(host.saved_initials->what, "drawn strokes");
  EXPECT_EQ(host.saved_signature->what, "old signature");
  EXPECT_EQ(host.sub_kind, kFillRadoInitials);

  // Nothing usable: the slot is emptied, the tool is switched all the same.
  host.tool = 0;
  show_fill_rado_dialog({0, 0, 520, 400}, host, record);
  EXPECT_FALSE(host.saved_initials);
  EXPECT_EQ(host.tool, kFillRadoTool);
}

TEST(FillRadoDialog, FileWantedAsksThePickerWithTheDialogsContext) {
  FakeHost host;
  FillRadoDialogRecord record;
  host.next.file_wanted = true;
  show_fill_rado_dialog({0, 0, 520, 400}, host, record);
  host.photo_flag = true;
  host.initials_flag = true;
  host.generation = 5;
  show_fill_rado_dialog({0, 0, 520, 400}, host, record);
  ASSERT_EQ(host.pickers.size(), 2u);
  EXPECT_EQ(host.pickers[0].filter_name, "Image");
  EXPECT_EQ(host.pickers[0].context, (FillRadoPickerContext{4, false, false}));
  EXPECT_EQ(host.pickers[1].filter_name, "Photo");
  EXPECT_EQ(host.pickers[1].context, (FillRadoPickerContext{5, true, true}));
  EXPECT_EQ(host.pickers[1].extensions, (std::array<std::string_view, 3>{"png", "jpg", "jpeg"}));
  EXPECT_FALSE(record.accepted);
  EXPECT_FALSE(record.close_requested);
  EXPECT_EQ(host.tool, 0);
  EXPECT_EQ(host.saved_signature->what, "old signature");
}

TEST(FillRadoDialog, ThePanelsOwnCloseClosesWithoutStoring) {
  FakeHost host;
  FillRadoDialogRecord record;
  host.next.close_requested = true;
  show_fill_rado_dialog({0, 0, 520, 400}, host, record);
  EXPECT_TRUE(record.close_requested);
  EXPECT_FALSE(record.accepted);
  EXPECT_EQ(host.editor, "drawn strokes");
  EXPECT_TRUE(host.notice);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
