// The rules of the canvas actions step: the default name of a new field
// table, the field notices and the form tools of the form commands.
#include "engine/ui/canvas/canvas_requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace pdfdrell::ui::canvas {
namespace {

using Names = std::vector<std::string>;

TEST(FieldTableName, SmallestUnusedNumber) {
  EXPECT_EQ(default_field_table_name(Names{}), "Table1");
  EXPECT_EQ(default_field_table_name(Names{"Table1", "Table2_N.0", "Table4"}), "Table3");
  EXPECT_EQ(default_field_table_name(Names{"table1", "Tables", "Table", "Table_1"}), "Table1");
  // Leading zeros spell the same number; a run too long for 64 bits counts for nothing.
  EXPECT_EQ(default_field_table_name(Names{"Table01", "Table99999999999999999999999"}), "Table2");
  EXPECT_EQ(default_field_table_name(Names{"Table18446744073709551615", "Table1"}), "Table2");
}

TEST(FieldNotices, Texts) {
  EXPECT_EQ(field_notice_text({FieldNotice::Kind::FillingRefused, "x"}),
            "The document's security settings don't allow filling in form fields");
  EXPECT_EQ(field_notice_text({FieldNotice::Kind::ReadOnly, "x"}), "{name} is read-only");
  EXPECT_EQ(field_notice_text({FieldNotice::Kind::NoAction, "x"}), "{name} has no action");
}

TEST(FormTools, CommandsAndOthers) {
  EXPECT_EQ(form_tool_for_command("form.add.text"), 0);
  EXPECT_EQ(form_tool_for_command("form.add.text_table"), 1);
  EXPECT_EQ(form_tool_for_command("form.add.date"), 8);
  EXPECT_EQ(form_tool_for_command("form.add.signature"), 9);
  for (const char* other : {"Form.add.text", "form.add.text ", "", "form.add", "edit.copy"}) {
    EXPECT_EQ(form_tool_for_command(other), kNoFormTool) << other;
  }
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
