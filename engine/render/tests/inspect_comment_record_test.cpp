#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/comment_record.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

// Reads annotation object 20 (written `body`) with the given other objects.
CommentRecord record_of(const std::string& body, Objects others = {}, AnnotationMap map = {}) {
  DocSpec spec;
  spec.pages = 2;
  spec.objects = std::move(others);
  spec.objects.emplace_back(20, body);
  auto d = testing::inspect(spec);
  EXPECT_TRUE(d.context);
  if (!d.context) return {};
  auto annotation = d.source->get_dictionary({20, 0});
  EXPECT_TRUE(annotation);
  return read_comment_record(*d.context, **annotation, 1, 4, ObjectId{20, 0}, map);
}

TEST(CommentRecord, Colours) {
  struct Case {
    std::string entries;
    std::optional<Color> color;
  };
  const Case cases[] = {
      {"/C [0.2 0.4 0.6]", Color{0.2f, 0.4f, 0.6f}},
      {"/C [2 -1 0.5]", Color{1, 0, 0.5f}},
      {"/C [0.5]", Color{0.5f, 0.5f, 0.5f}},
      {"/C [0 0 0 1]", Color{0, 0, 0}},
      {"/C []", std::nullopt},
      {"/C [1 2]", std::nullopt},
      {"/C [100000000 0 0]", Color{100000000, 0, 0}},
      {"/C [100000000 0 0 0]", std::nullopt},
      {"/C [0 (x) 0 0]", Color{1, 1, 1}},
      {"/C [0 5 0 R 0 0]", std::nullopt},
      {"/C [21 0 R 0 1]", Color{0.25f, 0, 1}},  // resolved in the first reading only
      {"/C 22 0 R", Color{0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    auto r = record_of("<< /Subtype /Square " + c.entries + " >>", {{21, "0.25"}, {22, "[0 1 0]"}});
    EXPECT_EQ(r.color, c.color);
  }
}

TEST(CommentRecord, TextBoxColoursComeFromTheAppearanceString) {
  struct Case {
    std::string entries;
    std::optional<Color> color;
  };
  const Case cases[] = {
      {"/C [0 0 1] /DA (/Helv 12 Tf 1 0 0 rg)", Color{1, 0, 0}},
      {"/C [0 0 1] /DA (rg 0 0 1 rg)", Color{0, 0, 1}},
      {"/DA (x 0.5 0 rg)", Color{0, 0.5f, 0}},
      {"/DA (/F 9 Tf x 0.5 0 rg)", Color{0, 0.5f, 0}},
      {"/DA (2 3 4 rg)", Color{2, 3, 4}},
      {"/C [0.5]", std::nullopt},  // a text box reads only a three-element /C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    EXPECT_EQ(record_of("<< /Subtype /FreeText " + c.entries + " >>").color, c.color);
  }
}

TEST(CommentRecord, QuadsAndPoints) {
  auto twelve = record_of("<< /Subtype /Highlight /QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] >>");
  ASSERT_EQ(twelve.quads.size(), 1u);
  EXPECT_EQ(twelve.quads[0], (Quad{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(record_of("<< /Subtype /Highlight /QuadPoints [1 (x) 3 4 5 6 7 8 9 10 11 12] >>").quads.empty());
  auto skipped = record_of("<< /Subtype /Highlight /QuadPoints [1 /x 3 4 5 6 7 8 1 2 3 4 5 6 7 21 0 R] >>",
                           {{21, "8"}});
  ASSERT_EQ(skipped.quads.size(), 1u);
  EXPECT_EQ(skipped.quads[0][7], 8);

  EXPECT_EQ(record_of("<< /Subtype /Line /L [0 0 100 100 5] >>").points,
            (std::vector<Point>{{0, 0}, {100, 100}}));
  EXPECT_TRUE(record_of("<< /Subtype /Line /L [0 0] >>").points.empty());
  EXPECT_TRUE(record_of("<< /Subtype /Square /Vertices [0 0 1 1] >>").points.empty());
  EXPECT_EQ(record_of("<< /Subtype /Polygon /Vertices [1 2 /x 4 5] >>").points,
            (std::vector<Point>{{1, 2}, {0, 4}}));
}

TEST(CommentRecord, Callouts) {
  auto callout = record_of(
      "<< /Subtype /FreeText /Rect [0 0 200 100] /CL [10 10 50 50 100 80] /RD [100 0 0 0] >>");
  EXPECT_EQ(callout.text_box, (Rect{100, 0, 200, 100}));
  EXPECT_EQ(callout.points, (std::vector<Point>{{10, 10}, {50, 50}}));
  // A box less than one point wide, a negative difference, five /CL numbers.
  for (std::string entries : {"/CL [1 2 3 4] /RD [199.5 0 0 0]", "/CL [1 2 3 4] /RD [-1 0 0 0]",
                              "/CL [1 2 3 4 5] /RD [0 0 0 0]", "/CL [1 2 3 4]"}) {
    SCOPED_TRACE(entries);
    auto r = record_of("<< /Subtype /FreeText /Rect [0 0 200 100] " + entries + " >>");
    EXPECT_FALSE(r.text_box);
    EXPECT_TRUE(r.points.empty());
  }
  EXPECT_EQ(record_of("<< /Subtype /FreeText /Rect [0 0 200 100] /CL [1 2 3 4] /RD [-0.0 0 0 0] >>").text_box,
            (Rect{0, 0, 200, 100}));
}

TEST(CommentRecord, Replies) {
  AnnotationMap map{{{21, 0}, RecordKey{0, 2}}};
  auto reply = record_of("<< /Subtype /Text /IRT 21 0 R >>", {{21, "<< /NM (parent) >>"}}, map);
  EXPECT_EQ(reply.in_reply_to, (RecordKey{0, 2}));
  EXPECT_EQ(reply.in_reply_to_name, "parent");
  auto direct = record_of("<< /Subtype /Text /IRT << /NM (inline) >> >>", {}, map);
  EXPECT_FALSE(direct.in_reply_to);
  EXPECT_EQ(direct.in_reply_to_name, "inline");
  auto unlisted = record_of("<< /Subtype /Text /IRT 22 0 R >>", {{22, "<< >>"}}, map);
  EXPECT_FALSE(unlisted.in_reply_to);
  EXPECT_FALSE(unlisted.in_reply_to_name);
}

TEST(CommentRecord, Popups) {
  struct Case {
    std::string popup;
    std::optional<PopupInfo> info;
  };
  const Case cases[] = {
      {"<< /Subtype /Popup /Parent 20 0 R /Rect [10 20 0 5] /Open true >>", PopupInfo{{0, 5, 10, 20}, true}},
      {"<< /Subtype /Popup /Rect [0 0 1 1] >>", PopupInfo{{0, 0, 1, 1}, false}},
      {"<< /Subtype /Popup /Parent 22 0 R /Rect [0 0 1 1] >>", std::nullopt},
      {"<< /Subtype /Popup /Parent << >> /Rect [0 0 1 1] >>", std::nullopt},
      {"<< /Subtype /Popup /Rect [0 /n 0 1 1] >>", PopupInfo{{0, 0, 1, 1}, false}},
      {"<< /Subtype /Popup /Rect [0 0 1] >>", std::nullopt},
      {"<< /Subtype /Text /Rect [0 0 1 1] >>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popup);
    auto r = record_of("<< /Subtype /Text /Popup 21 0 R >>", {{21, c.popup}, {22, "<< >>"}});
    EXPECT_EQ(r.popup, c.info);
  }
}

TEST(CommentRecord, TextsStatesAndFlags) {
  auto r = record_of(
      "<< /Subtype /Text /Rect [300 700 100 600] /T ( Ann ) /Contents (a\r\nb\rc) /M (D:20240102030405Z)"
      " /NM (n1) /RT /Group /StateModel /Review /IT /Note >>");
  EXPECT_EQ(r.subtype, "Text");
  EXPECT_EQ(r.rect, (Rect{100, 600, 300, 700}));
  EXPECT_EQ(r.author, "Ann");
  EXPECT_EQ(r.contents, "a\nb\nc");
  EXPECT_EQ(r.modified, "2024-01-02 03:04");
  EXPECT_EQ(r.name, "n1");
  EXPECT_TRUE(r.group_member);
  EXPECT_EQ(r.state, "None");
  EXPECT_EQ(r.intent, "Note");
  EXPECT_EQ(r.key(), (RecordKey{1, 4}));
  EXPECT_EQ(record_of("<< /Subtype /Text /State /Accepted /StateModel /Marked >>").state, "Accepted");
  EXPECT_EQ(record_of("<< /Subtype /Text /StateModel /Marked >>").state, "Unmarked");
  EXPECT_EQ(record_of("<< /Subtype /Text /M (yesterday) >>").modified, "yesterday");
  EXPECT_EQ(record_of("<< /Subtype /Text /M (D:2024) >>").modified, "D:2024");

  struct Flags {
    const char* f;
    bool locked, no_rotate;
  };
  for (Flags c : {Flags{"128", true, false}, Flags{"16", false, true}, Flags{"144", true, true},
                  Flags{"16.9", false, true}, Flags{"-16", true, false}, Flags{"4294967312", false, false},
                  Flags{"(16)", false, false}}) {
    SCOPED_TRACE(c.f);
    auto flags = record_of(std::string("<< /Subtype /Text /F ") + c.f + " >>");
    EXPECT_EQ(flags.locked, c.locked);
    EXPECT_EQ(flags.no_rotate, c.no_rotate);
  }
}

TEST(CommentRecord, FillAndSignMarks) {
  struct Case {
    std::string entries;
    bool fill_rado;
  };
  const Case cases[] = {
      {"/Subtype /Square /PDFillRado true", true},
      {"/Subtype /Ink /Subj (Signature)", true},
      {"/Subtype /Ink /Subj (Sketch)", false},
      {"/Subtype /Stamp /Name /PDCheck", true},
      {"/Subtype /Stamp /Name /PDCustomSignature", false},
      {"/Subtype /Stamp /Name /PDCustomSignature /PDPictureImage true", true},
      {"/Subtype /Stamp /Name /Approved", false},
      {"/Subtype /FreeText /IT /FreeTextTypeWriter", true},
      {"/Subtype /Text /PDFillRado false", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    EXPECT_EQ(record_of("<< " + c.entries + " >>").fill_rado, c.fill_rado);
  }
}

TEST(CommentRecord, ViewRectangleOnRotatedPages) {
  CommentRecord r;
  r.rect = {100, 600, 300, 700};
  r.no_rotate = true;
  struct Case {
    std::int16_t rotation;
    Rect rect;
  };
  for (Case c : {Case{0, {100, 600, 300, 700}}, Case{90, {100, 700, 200, 900}},
                 Case{180, {-100, 700, 100, 800}}, Case{270, {0, 500, 100, 700}},
                 Case{45, {100, 600, 300, 700}}}) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(annotation_view_rect(r, c.rotation), c.rect);
    CommentRecord swapped = r;
    swapped.rect = {300, 700, 100, 600};
    EXPECT_EQ(annotation_view_rect(swapped, c.rotation), c.rect);
  }
  r.no_rotate = false;
  r.rect = {300, 700, 100, 600};
  EXPECT_EQ(annotation_view_rect(r, 90), (Rect{300, 700, 100, 600}));
}

}  // namespace
}  // namespace pdfdrell::render
