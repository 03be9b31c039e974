#include <gtest/gtest.h>

#include <string>

#include "engine/cos/parser.h"
#include "engine/cos/stream_decode.h"
#include "engine/render/inspect/action.h"
#include "engine/render/inspect/attachments.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

std::string flate(std::string_view text) {
  const cos::Stream s = cos::make_flate_stream(cos::Dictionary{}, as_bytes(text));
  const ByteSpan raw = s.raw_bytes();
  return std::string(as_chars(raw).begin(), as_chars(raw).end());
}

// Embedded files under (Report.pdf) in UTF-16, (plain.txt), (packed.txt),
// (bad) and (outside); page 1 holds file attachment annotations.
std::string attachment_file() {
  DocSpec spec;
  spec.pages = 2;
  spec.catalog = "/Names << /EmbeddedFiles 20 0 R >>";
  spec.page_extra = {"", "/Annots [40 0 R 41 0 R 42 0 R]"};
  spec.objects = {
      {20, "<< /Names [<FEFF005200650070006F00720074002E007000640066> 21 0 R (plain.txt) 22 0 R"
           " (packed.txt) 23 0 R (bad) 5 (outside) << /F (x.pdf) >> (nostream) << /EF << >> >>"
           " (wrongkind) << /EF << /F 3 0 R >> >>] >>"},
      {21, "<< /Type /Filespec /F (r.pdf) /EF << /F 30 0 R /UF 31 0 R >> >>"},
      {22, "<< /EF << /F 32 0 R >> >>"},
      {23, "<< /EF << /F 33 0 R >> >>"},
      {30, "stream:|from F"},
      {31, "stream:|from UF"},
      {32, "stream:/Filter /ASCIIHexDecode|41 42 43>"},
      {33, "stream:/Filter /FlateDecode|" + flate("inflated text")},
      {40, "<< /Type /Annot /Subtype /FileAttachment /FS 22 0 R >>"},
      {41, "<< /Type /Annot /Subtype /FileAttachment /FS (external.pdf) >>"},
      {42, "<< /Type /Annot /Subtype /Text >>"},
  };
  return testing::build_doc(spec);
}

std::string text_of_bytes(const ByteVector& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ReadAttachment, ByNameAndByAnnotation) {
  const auto bytes = testing::shared(attachment_file());
  struct Case {
    AttachmentLocation location;
    std::string result;  // the bytes, or the error text after "!"
  };
  const Case cases[] = {
      {std::string("Report.pdf"), "from UF"},
      {std::string("plain.txt"), "ABC"},
      {std::string("packed.txt"), "inflated text"},
      {std::string("missing"), "!attachment not found"},
      {std::string("bad"), "!bad file specification"},
      {std::string("outside"), "!the file is not embedded (external reference)"},
      {std::string("nostream"), "!no embedded stream"},
      {std::string("wrongkind"), "!object has wrong type; expected type Stream but found type Dictionary"},
      {AnnotationLocation{1, 0}, "ABC"},
      {AnnotationLocation{1, 1}, "!bad file specification"},
      {AnnotationLocation{1, 2}, "!annotation has no file"},
      {AnnotationLocation{1, 3}, "!annotation not found"},
      {AnnotationLocation{2, 0}, "!page not found"},
      {AnnotationLocation{0, 0}, "!dictionary has no key /Annots"},
  };
  for (const Case& c : cases) {
    AttachmentRecord record;
    record.location = c.location;
    auto result = read_attachment(bytes, std::nullopt, record);
    if (c.result.starts_with("!")) {
      ASSERT_FALSE(result) << c.result;
      EXPECT_EQ(result.error(), c.result.substr(1));
    } else {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(text_of_bytes(*result), c.result);
    }
  }
}

TEST(ReadAttachment, DocumentsWithoutTrees) {
  AttachmentRecord record;
  record.location = std::string("a");
  EXPECT_EQ(read_attachment(testing::shared(testing::build_doc({})), std::nullopt, record).error(),
            "no /Names");
  DocSpec spec;
  spec.catalog = "/Names << /Dests << >> >>";
  EXPECT_EQ(read_attachment(testing::shared(testing::build_doc(spec)), std::nullopt, record).error(),
            "no /EmbeddedFiles");
  auto not_pdf = read_attachment(testing::shared("not a pdf"), std::nullopt, record);
  ASSERT_FALSE(not_pdf);
  EXPECT_FALSE(not_pdf.error().empty());
}

TEST(FileSpecificationName, Rules) {
  DocSpec spec;
  spec.objects = {{20, "(referenced.pdf)"}};
  auto d = testing::inspect(spec);
  ASSERT_TRUE(d.context);
  const std::string long_uf = "(" + std::string(5000, 'u') + ")";
  struct Case {
    std::string dictionary;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"<< /F (a.pdf) >>", "a.pdf"},
      {"<< /F 20 0 R >>", "referenced.pdf"},
      {"<< /FS /URL /F (a.pdf) >>", std::nullopt},
      {"<< /F << /FS /URL /F (a.pdf) >> >>", std::nullopt},
      {"<< /F << /UF (u.pdf) /F (f.pdf) >> >>", "u.pdf"},
      {"<< /F << /UF " + long_uf + " /F (f.pdf) >> >>", "f.pdf"},
      {"<< /F () >>", std::nullopt},
      {"<< /F /Name >>", std::nullopt},
      {"<< >>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary.substr(0, 40));
    auto object = cos::parse_object(as_bytes(c.dictionary));
    ASSERT_TRUE(object);
    EXPECT_EQ(file_specification_name(*d.context, object->dictionary()), c.name);
  }
}

TEST(ActionSummaries, ByType) {
  DocSpec spec;
  spec.pages = 3;
  spec.catalog = "/Names << /Dests << /Names [(ch) [5 0 R /Fit]] >> >>";
  auto d = testing::inspect(spec);
  ASSERT_TRUE(d.context);
  using O = std::optional<ActionSummary>;
  struct Case {
    const char* action;
    O summary;
  };
  const Case cases[] = {
      {"<< /S /URI /URI (https://example.org/a) >>", ActionUri{"https://example.org/a"}},
      {"<< /S /URI /URI 42 >>", std::nullopt},
      {"<< /S /GoTo /D [3 0 R /Fit] >>", ActionGoTo{{0, ViewFit{}}}},
      {"<< /S /GoTo /D (ch) >>", ActionGoTo{{2, ViewFit{}}}},
      {"<< /S /GoTo >>", std::nullopt},
      {"<< /S /GoTo /D [9 0 R] >>", std::nullopt},
      {"<< /S /GoToR /F (other.pdf) /D [2 /FitH 700] /NewWindow true >>",
       ActionOpenFile{"other.pdf", RemotePage{2, ViewFitH{700.f}}, true}},
      {"<< /S /GoToR /F (other.pdf) /D [-1 /Fit] >>", ActionOther{"GoToR"}},
      {"<< /S /GoToR /F (other.pdf) /D /Chapter1 >>", ActionOpenFile{"other.pdf", std::string("Chapter1"), {}}},
      {"<< /S /GoToR /F (other.pdf) /D [4] >>", ActionOpenFile{"other.pdf", RemotePage{4, ViewUnspecified{}}, {}}},
      {"<< /S /GoToR /F (other.pdf) >>", ActionOpenFile{"other.pdf", std::monostate{}, {}}},
      {"<< /S /GoToR /F (other.pdf) /D () >>", ActionOther{"GoToR"}},
      {"<< /S /GoToR /D [1] >>", ActionOther{"GoToR"}},
      {"<< /S /Launch /F (docs\\\\Report.PDF) >>", ActionOpenFile{"docs/Report.PDF", std::monostate{}, {}}},
      {"<< /S /Launch /F (reports/Q3.pdf) /NewWindow false >>",
       ActionOpenFile{"reports/Q3.pdf", std::monostate{}, false}},
      {"<< /S /Launch /F (notes.txt) >>", ActionOther{"Launch"}},
      {"<< /S /Launch /F (.pdf) >>", ActionOther{"Launch"}},
      {"<< /S /Launch /F (a.pdf) /Win << /F (cmd.exe) >> >>", ActionOther{"Launch"}},
      {"<< /S /SetOCGState /State [/OFF 5 0 R 6 0 R /Toggle 7 0 R /X 8 0 R 9 0 R /OFF] >>",
       ActionSetOcgState{{{OcgMode::Off, {5, 0}}, {OcgMode::Off, {6, 0}}, {OcgMode::Toggle, {7, 0}}}, true}},
      {"<< /S /SetOCGState /State 5 /PreserveRB false >>", ActionSetOcgState{{}, false}},
      {"<< /S /JavaScript /JS (app.alert(1)) >>", ActionOther{"JavaScript"}},
      {"<< /S (GoTo) >>", std::nullopt},
      {"<< /D [3 0 R] >>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto object = cos::parse_object(as_bytes(std::string_view(c.action)));
    ASSERT_TRUE(object);
    std::uint64_t budget = 1000;
    EXPECT_EQ(summarize_action(*d.context, object->dictionary(), budget), c.summary);
  }
}

TEST(ActionSummaries, TextsAreChargedToTheBudget) {
  auto d = testing::inspect(DocSpec{});
  ASSERT_TRUE(d.context);
  auto uri = cos::parse_object(as_bytes(std::string_view("<< /S /URI /URI (12345678901234567890) >>")));
  std::uint64_t budget = 3;
  EXPECT_EQ(summarize_action(*d.context, uri->dictionary(), budget), std::optional<ActionSummary>(ActionOther{"URI"}));
  EXPECT_EQ(budget, 3u);
  budget = 25;
  EXPECT_EQ(summarize_action(*d.context, uri->dictionary(), budget),
            std::optional<ActionSummary>(ActionUri{"12345678901234567890"}));
  EXPECT_EQ(budget, 5u);
  auto named = cos::parse_object(as_bytes(std::string_view("<< /S /JavaScript >>")));
  EXPECT_EQ(summarize_action(*d.context, named->dictionary(), budget), std::optional<ActionSummary>(ActionOther{""}));
  EXPECT_EQ(budget, 5u);
}

}  // namespace
}  // namespace pdfdrell::render
