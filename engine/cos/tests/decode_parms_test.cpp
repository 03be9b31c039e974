#include "engine/cos/document/decode_parms.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/cos/parser.h"

namespace pdfdrell::cos {
namespace {

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  EXPECT_TRUE(o) << text;
  return o ? std::move(*o) : Object();
}

Stream stream_with(std::string_view dictionary) {
  return Stream::make(parse(dictionary).dictionary(), ByteVector{1, 2, 3});
}

TEST(DecodeParms, DirectParametersAreUsedAsTheyStand) {
  const Document document = Document::create();
  const Stream s = stream_with("<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Foo /Bar >> >>");
  const DecodableStream r = resolve_decode_parms(document, s);
  EXPECT_FALSE(r.is_copy());
  EXPECT_EQ(&*r, &s);
  EXPECT_FALSE(stream_for_decoding(document, s).is_copy());
}

TEST(DecodeParms, IndirectParametersAreLoadedAndReduced) {
  Document document = Document::create();
  document.set_object(7, 0, parse("<< /Predictor 12 /Columns 8 0 R /Foo /Bar /EarlyChange (x) "
                                  "/JBIG2Globals << >> >>"));
  document.set_object(8, 0, parse("5.0"));
  const Stream s = stream_with("<< /Length 3 /Filter /FlateDecode /DecodeParms 7 0 R /Type /X >>");
  const DecodableStream r = resolve_decode_parms(document, s);
  ASSERT_TRUE(r.is_copy());
  EXPECT_EQ(r->data, s.data);  // the buffer is shared
  EXPECT_EQ(Object(r->dict),
            parse("<< /Length 3 /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5.0 >> "
                  "/Type /X >>"));
  const DecodableStream d = stream_for_decoding(document, s);
  EXPECT_EQ(Object(d->dict),
            parse("<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5.0 >> >>"));
  // The chain now sees the loaded values.
  EXPECT_EQ(stream_filter_chain(*d).at(0).params.columns, 5);
}

TEST(DecodeParms, ArraysFollowTheFilterPositions) {
  Document document = Document::create();
  document.set_object(9, 0, parse("<< /Predictor 2 >>"));
  const Stream s = stream_with(
      "<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /X >> 9 0 R (extra)] >>");
  EXPECT_EQ(*resolve_decode_parms(document, s)->dict.find("DecodeParms"),
            parse("[null << /Predictor 2 >>]"));
}

TEST(DecodeParms, LastFilterParameters) {
  Document document = Document::create();
  document.set_object(11, 0, parse("<< /K -1 /Columns 12 0 R >>"));
  document.set_object(12, 0, parse("2550"));
  struct Case {
    std::string_view dictionary;
    std::string_view parms;
  };
  const Case cases[] = {
      {"<< /Filter [/FlateDecode /Crypt] /DecodeParms [<< /Predictor 12 >> << /Name /A >>] >>",
       "<< /Predictor 12 >>"},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 >> >>", "<< /Predictor 12 >>"},
      {"<< /Filter [/AHx /FlateDecode] /DecodeParms << /Predictor 12 >> >>", "<< >>"},
      {"<< /Filter [/AHx /CCF] /DecodeParms [null 11 0 R] >>", "<< /K -1 /Columns 12 0 R >>"},
      {"<< /Filter [/AHx /CCF] /DecodeParms [null] >>", "<< >>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(Object(last_filter_parms(document, parse(c.dictionary).dictionary())),
              parse(c.parms));
  }
}

TEST(DecodeParms, FaxParameters) {
  Document document = Document::create();
  document.set_object(12, 0, parse("2550"));
  const auto fax = read_decode_parms(
      document,
      stream_with("<< /Filter [/FlateDecode /CCITTFaxDecode] /DecodeParms [null << /K -1 "
                  "/Columns 12 0 R /BlackIs1 true /Rows 3.5 >>] >>"));
  ASSERT_TRUE(fax);
  EXPECT_EQ(fax->k, -1);
  EXPECT_EQ(fax->columns, 2550);
  EXPECT_EQ(fax->rows, 0);
  EXPECT_TRUE(fax->end_of_block);
  EXPECT_TRUE(fax->black_is_1);
  EXPECT_FALSE(read_decode_parms(document, stream_with("<< /Filter /FlateDecode >>")));
  EXPECT_FALSE(read_decode_parms(document, stream_with("<< /Filter 5 0 R >>")));
}

}  // namespace
}  // namespace pdfdrell::cos
