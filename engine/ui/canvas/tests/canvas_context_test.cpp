// The permissions, text-selection mode and selection upkeep of the canvas.
#include "engine/ui/canvas/canvas_context.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine/engine.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::canvas {
namespace {

crypt::Permissions handler(std::uint32_t bits, std::uint64_t revision, bool owner = false) {
  crypt::Permissions p;
  p.bits = bits;
  p.revision = revision;
  p.owner_access = owner;
  return p;
}

TEST(CanvasPermissions, FollowTheHandlerRevisionAndBits) {
  struct Case {
    const char* what;
    std::optional<crypt::Permissions> p;
    bool readable, copy_forbidden;
    CanvasPermissions expected;  // annotate, copy, modify, fill, assemble
  };
  const Case cases[] = {
      {"no handler", std::nullopt, true, false, {true, true, true, true, true}},
      {"owner password", handler(0, 3, true), true, false, {true, true, true, true, true}},
      {"revision 2 without modify", handler(0x400 | 0x20 | 0x10, 2), true, false, {true, true, false, true, false}},
      {"revision 2 with modify", handler(0x08, 2), true, false, {false, false, true, false, true}},
      {"revision 3, annotate only", handler(0x20, 3), true, false, {true, false, false, true, false}},
      {"revision 3, fill forms only", handler(0x100, 3), true, false, {false, false, false, true, false}},
      {"revision 2 ignores fill forms", handler(0x100, 2), true, false, {false, false, false, false, false}},
      {"revision 3, assemble", handler(0x400, 3), true, false, {false, false, false, false, true}},
      {"unreadable", std::nullopt, false, false, {false, true, false, false, false}},
      {"unreadable, copy forbidden", std::nullopt, false, true, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(permissions_from(c.p, c.readable, c.copy_forbidden, false), c.expected) << c.what;
  }
  EXPECT_TRUE(permissions_from(std::nullopt, true, false, true).comments_hidden);
}

TEST(CanvasPermissions, TextIsSelectedByTheSelectToolOutsideFormEditing) {
  EXPECT_TRUE(selects_text(tool::kSelect, 0, false));
  EXPECT_FALSE(selects_text(tool::kSelect, 0, true));
  for (const std::uint8_t kind : {2, 3, 4, 5, 17}) EXPECT_TRUE(selects_text(tool::kComment, kind, true)) << +kind;
  for (const std::uint8_t kind : {0, 1, 6, 16}) EXPECT_FALSE(selects_text(tool::kComment, kind, false)) << +kind;
  EXPECT_TRUE(selects_text(tool::kRedaction, 0, true));
  EXPECT_TRUE(selects_text(tool::kColumnSelect, 0, false));
  for (const std::uint8_t t : {tool::kHand, tool::kEditText, tool::kStamp, tool::kLink, tool::kFormFields}) {
    EXPECT_FALSE(selects_text(t, 0, false)) << +t;
  }
}

TEST(CanvasPermissions, AnOpenDocumentWithoutSecurityAllowsEverything) {
  engine::Engine engine;
  const std::string pdf = app::testing::pdf_with_pages(1);
  const auto id = engine.open_bytes("plain.pdf", std::nullopt, std::make_shared<ByteVector>(pdf.begin(), pdf.end()),
                                    std::nullopt);
  ASSERT_TRUE(id);
  const CanvasContext context = gather_canvas_context(*engine.find(*id), tool::kComment, 3, false);
  EXPECT_EQ(context.permissions, (CanvasPermissions{true, true, true, true, true, false}));
  EXPECT_TRUE(context.selects_text);
  EXPECT_FALSE(gather_canvas_context(*engine.find(*id), tool::kSelect, 0, true).selects_text);
}

TEST(FormSelectionUpkeep, DropsWhatIsGoneAndFocusesANewField) {
  const std::vector<FieldShape> fields = {{"name", 1}, {"radio", 3}, {"empty", 0}};
  FormFieldSelection s;
  s.selected = {{"name", 0}, {"gone", 0}, {"radio", 2}, {"radio", 3}, {"empty", 0}};
  s.focused = FieldWidgetRef{"radio", 2};
  keep_form_selection(s, fields);
  EXPECT_EQ(s.selected, (std::vector<FieldWidgetRef>{{"name", 0}, {"radio", 2}}));
  EXPECT_EQ(s.focused, (FieldWidgetRef{"radio", 2}));

  // A field was added since there were two: the last field takes the focus.
  s.pending_focus = 2;
  keep_form_selection(s, std::vector<FieldShape>{{"name", 1}, {"radio", 3}, {"added", 2}});
  EXPECT_EQ(s.focused, (FieldWidgetRef{"added", 0}));
  EXPECT_FALSE(s.pending_focus);

  // No new field: the focused field's last widget.
  s.focused = FieldWidgetRef{"radio", 0};
  s.pending_focus = 3;
  keep_form_selection(s, fields);
  EXPECT_EQ(s.focused, (FieldWidgetRef{"radio", 2}));

  // A focused field that went away is dropped.
  keep_form_selection(s, std::vector<FieldShape>{{"name", 1}});
  EXPECT_FALSE(s.focused);
}

using engine::EditObjectKind;
using engine::EditObjectRef;

struct ObjectUpkeep : ::testing::Test {
  std::vector<EditObjectRef> on_page = {{EditObjectKind::Text, 0}, {EditObjectKind::Text, 1},
                                        {EditObjectKind::Image, 0}};
  bool fail = false;
  int listed = 0;
  PageObjects lister = [this](std::uint64_t) -> Expected<std::vector<EditObjectRef>, std::string> {
    ++listed;
    if (fail) return make_unexpected(std::string("the page can't be read"));
    return on_page;
  };
  ObjectSelection selection;
  ObjectSelectionFrame frame{7, true, true, false};
};

TEST_F(ObjectUpkeep, OtherToolsAndReadOnlyDocumentsKeepNoSelection) {
  selection.document = 7;
  selection.page = 1;
  selection.objects = {on_page[0]};
  frame.edit_tool = false;
  keep_object_selection(selection, frame, lister);
  EXPECT_TRUE(selection.objects.empty());
  selection.objects = {on_page[0]};
  frame.edit_tool = true;
  frame.may_modify = false;
  keep_object_selection(selection, frame, lister);
  EXPECT_TRUE(selection.objects.empty());
}

TEST_F(ObjectUpkeep, ReselectsAfterADocumentChangeOnlyWhenEveryReferenceIsUnique) {
  struct Case {
    const char* what;
    std::vector<EditObjectRef> pending;
    bool fail;
    bool kept;
  };
  const Case cases[] = {
      {"all found", {on_page[2], on_page[0]}, false, true},
      {"one missing", {on_page[0], {EditObjectKind::Added, 4}}, false, false},
      {"repeated", {on_page[1], on_page[1]}, false, false},
      {"engine error", {on_page[0]}, true, false},
  };
  for (const Case& c : cases) {
    selection = {};
    selection.document = 6;  // keyed to the document before the change
    selection.page = 2;
    selection.objects = {on_page[1]};
    selection.marks = {1, 2};
    selection.pending_reselect = c.pending;
    fail = c.fail;
    keep_object_selection(selection, frame, lister);
    EXPECT_EQ(selection.document, 7u) << c.what;
    EXPECT_TRUE(selection.marks.empty()) << c.what;
    EXPECT_FALSE(selection.pending_reselect) << c.what;
    if (c.kept) {
      EXPECT_EQ(selection.objects, c.pending) << c.what;
    } else {
      EXPECT_TRUE(selection.objects.empty()) << c.what;
      EXPECT_FALSE(selection.page) << c.what;
    }
  }
  // A list for the same document is dropped without looking at the page.
  selection.pending_reselect = std::vector<EditObjectRef>{on_page[0]};
  listed = 0;
  keep_object_selection(selection, frame, lister);
  EXPECT_EQ(listed, 0);
  EXPECT_FALSE(selection.pending_reselect);
}

TEST_F(ObjectUpkeep, EscapeClearsAndASelectRequestPicksOneParagraph) {
  selection.document = 7;
  selection.page = 0;
  selection.objects = {on_page[0]};
  frame.escape_pressed = true;
  keep_object_selection(selection, frame, lister);
  EXPECT_TRUE(selection.objects.empty());

  frame.escape_pressed = false;
  selection.pending_select = std::pair<std::uint64_t, std::uint64_t>{3, 1};
  keep_object_selection(selection, frame, lister);
  EXPECT_EQ(selection.page, 3u);
  EXPECT_EQ(selection.objects, (std::vector<EditObjectRef>{{EditObjectKind::Text, 1}}));

  // A paragraph that is not there changes nothing, and the request goes.
  selection.pending_select = std::pair<std::uint64_t, std::uint64_t>{4, 9};
  keep_object_selection(selection, frame, lister);
  EXPECT_EQ(selection.page, 3u);
  EXPECT_FALSE(selection.pending_select);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
