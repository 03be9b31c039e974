#include "engine/content/operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/tests/content_show.h"
#include "engine/content/tokenizer.h"

namespace pdfdrell::content {
namespace {

using cos::Object;
using testing::show_all;

std::string serialized(const std::vector<Operation>& ops) {
  return std::string(as_chars(serialize_operations(ops)));
}

TEST(Operation, MakeAndWrite) {
  const Operation cm = Operation::make("cm", {Object(1), Object(0), Object(0), Object(1),
                                              Object(0), Object(0)});
  EXPECT_EQ(cm.start, 0u);
  EXPECT_EQ(cm.end, 0u);
  EXPECT_FALSE(cm.inline_image.has_value());
  EXPECT_EQ(serialized({cm}), "1 0 0 1 0 0 cm\n");

  const std::vector<Operation> ops = {
      Operation::make("q"),
      Operation::make("Tf", {Object::new_name("F 1"), Object(11.5)}),
      Operation::make("TJ", {Object(cos::Array{Object::new_string("a)"), Object(-250.0),
                                               Object::new_string("\x01\x02", true)})}),
      Operation::make("Q"),
  };
  EXPECT_EQ(serialized(ops), "q\n/F#201 11.5 Tf\n[(a\\)) -250 <0102>] TJ\nQ\n");
  EXPECT_EQ(serialized({}), "");
}

TEST(Operation, WritesInlineImages) {
  Operation image = Operation::make("BI");
  image.operands.push_back(Object(7));  // never written for an image
  image.inline_image = InlineImage{
      cos::Dictionary{{"W", Object(2)}, {"H", Object(1)}, {"Odd Key", Object::new_name("G")}},
      ByteVector{'a', '\n', 0xFF}};
  EXPECT_EQ(serialized({image}), "BI /W 2 /H 1 /Odd#20Key /G ID a\n\xff\nEI\n");

  image.inline_image = InlineImage{};
  EXPECT_EQ(serialized({image}), "BI ID \nEI\n");
}

// Reading what was written gives the same operations again, and writing them
// gives the same bytes: written content is a fixed point.
void expect_round_trip(std::string_view content) {
  SCOPED_TRACE(content);
  const ParsedContent first = parse_content(as_bytes(content));
  const ByteVector written = serialize_operations(first.operations);
  const ParsedContent second = parse_content(written);
  EXPECT_EQ(second.skipped, 0u);
  EXPECT_EQ(show_all(second.operations, false), show_all(first.operations, false));
  EXPECT_EQ(serialize_operations(second.operations), written);
}

TEST(Operation, RoundTrips) {
  const std::string_view contents[] = {
      "",
      "q 1 0 0 1 72 720 cm BT /F1 12 Tf 0 0 Td (Hello \\(world\\)) Tj ET Q",
      "0.1 0 0 0.1 0 0 cm 1e3 -.5 3.25 re f",
      "[(A) -120.5 (W) 1e-3 <00ff>] TJ",
      "/Span <</ActualText <FEFF0041> /MCID 3>> BDC EMC /OC /oc1 BDC EMC",
      "/Name#20With#23Hash gs 12 0 R Do null true false x",
      "(\\000\\377\r\n\t) Tj (\x80\x81\x82\x83) Tj",
      "BI /W 4 /H 1 /BPC 8 /CS /G ID a EI EI Q",
      "BI /W 1 /H 1 /CS /RGB /BPC 8 /F /AHx ID 414243>\nEI",
      "BI /F /DCT ID \xff\xd8 EI \x80\x81 EI q",
      "BI /IM true /W 3 /H 2 ID \n\n\nEI Q",
      "BI ID EI",
      "BI",
      "BI /W 1",
      "5 BI /W 1 /H 1 /CS /G /BPC 8 ID x EI 3 Q",
      "1 2 ) 3 [4 m (unterminated",
      "2147483648.5 -2147483649 9223372036854775807 1e20 d0",
  };
  for (std::string_view c : contents) expect_round_trip(c);
}

}  // namespace
}  // namespace pdfdrell::content
