#include "engine/cos/decode_parms.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/filters/encode.h"

namespace pdfdrell::cos {
namespace {

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  EXPECT_TRUE(o) << text;
  return o ? std::move(*o) : Object();
}

Stream stream_with(std::string_view dict, std::string_view data = "") {
  return Stream::make(std::move(parse(dict).dictionary()), ByteVector(data.begin(), data.end()));
}

// A document whose objects 5 to 9 hold parameter values.
Document parameters_document() {
  Document d = Document::create();
  d.set_object(5, 0, Object(12));
  d.set_object(6, 0, parse("<< /Predictor 5 0 R /Columns 3 /Foo /Bar /BlackIs1 true "
                           "/JBIG2Globals 9 0 R >>"));
  d.set_object(7, 0, parse("<< /K -1 /Columns 2550.0 /EndOfBlock false >>"));
  d.set_object(8, 0, parse("[null 7 0 R]"));
  return d;
}

TEST(DecodeParms, ResolvingReferences) {
  const Document d = parameters_document();
  struct Case {
    const char* name;
    const char* stream_dict;
    const char* decode_parms;  // null: the stream is used as it is
  };
  const Case cases[] = {
      {"direct values need nothing", "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Foo /Bar >> >>",
       nullptr},
      {"no parameters", "<< /Filter /FlateDecode >>", nullptr},
      {"a referenced dictionary is reduced to the decoder keys",
       "<< /Filter /FlateDecode /DecodeParms 6 0 R /Length 0 >>",
       "<< /Predictor 12 /Columns 3 /BlackIs1 true /JBIG2Globals 9 0 R >>"},
      {"a referenced value inside", "<< /Filter /FlateDecode /DecodeParms << /Predictor 5 0 R /JBIG2Globals << >> >> >>",
       "<< /Predictor 12 >>"},
      {"arrays pair with the filters; Crypt positions become null",
       "<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Predictor 2 >> 6 0 R (extra)] >>",
       "[null << /Predictor 12 /Columns 3 /BlackIs1 true /JBIG2Globals 9 0 R >>]"},
      {"a referenced array", "<< /Filter [/FlateDecode /CCITTFaxDecode] /DecodeParms 8 0 R >>",
       "[null << /Columns 2550.0 /K -1 /EndOfBlock false >>]"},  // in the decoders' key order
      {"a reference to something else reads as null", "<< /Filter /FlateDecode /DecodeParms 5 0 R >>",
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stream s = stream_with(c.stream_dict, "data");
    const DecodingStream r = resolve_decode_parms(d, s);
    if (!c.decode_parms) {
      EXPECT_FALSE(r.is_owned());
      EXPECT_EQ(&r.get(), &s);
      continue;
    }
    ASSERT_TRUE(r.is_owned());
    EXPECT_EQ(*r->dict.find(names::DecodeParms), parse(c.decode_parms));
    // The copy keeps every entry in its place and shares the data.
    ASSERT_EQ(r->dict.size(), s.dict.size());
    for (std::size_t i = 0; i < s.dict.size(); ++i) EXPECT_EQ(r->dict.entry(i).key(), s.dict.entry(i).key());
    EXPECT_EQ(r->data, s.data);

    const DecodingStream minimal = stream_for_decoding(d, s);
    ASSERT_TRUE(minimal.is_owned());
    ASSERT_EQ(minimal->dict.size(), 2u);
    EXPECT_EQ(minimal->dict.entry(0).key(), "Filter");
    EXPECT_EQ(minimal->dict.entry(1).key(), "DecodeParms");
    EXPECT_EQ(*minimal->dict.find(names::DecodeParms), parse(c.decode_parms));
  }
}

TEST(DecodeParms, ReferencedPredictorDecodes) {
  const Document d = parameters_document();
  filters::FilterParams png;
  png.predictor = 12;
  png.columns = 3;
  const auto encoded = filters::encode_stream(FilterKind::Flate, png, as_bytes("abcdefghi"));
  ASSERT_TRUE(encoded);
  const Stream s = stream_with("<< /Filter /FlateDecode /DecodeParms 6 0 R >>",
                               std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size()));
  const auto decoded = decode_stream_data(resolve_decode_parms(d, s).get(), 100);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(std::string(as_chars(*decoded)), "abcdefghi");
}

TEST(DecodeParms, FaxParametersAndLastFilter) {
  const Document d = parameters_document();
  const auto fax = read_decode_parms(
      d, stream_with("<< /Filter [/FlateDecode /CCITTFaxDecode] /DecodeParms [null << /K -1 /Columns 2550 >>] >>"));
  ASSERT_TRUE(fax);
  EXPECT_EQ(*fax, (FaxParams{-1, 2550, 0, false, false, true, false}));

  const auto referenced = read_decode_parms(d, stream_with("<< /Filter [/CCITTFaxDecode /Crypt] /DecodeParms 7 0 R >>"));
  ASSERT_TRUE(referenced);
  EXPECT_EQ(*referenced, (FaxParams{-1, 2550, 0, false, false, false, false}));

  EXPECT_FALSE(read_decode_parms(d, stream_with("<< /Filter /FlateDecode /DecodeParms 7 0 R >>")));
  EXPECT_FALSE(read_decode_parms(d, stream_with("<< /Filter 3 0 R /DecodeParms 7 0 R >>")));
  EXPECT_EQ(read_decode_parms(d, stream_with("<< /Filter /CCF >>")), FaxParams{});

  // The parameters of the last filter: a lone dictionary belongs to position 0 only.
  EXPECT_TRUE(last_filter_parms(d, parse("<< /Filter [/AHx /Fl] /DecodeParms << /K 1 >> >>").dictionary()).empty());
  EXPECT_EQ(last_filter_parms(d, parse("<< /Filter [/Fl /Crypt] /DecodeParms << /K 1 >> >>").dictionary()),
            parse("<< /K 1 >>").dictionary());
  EXPECT_EQ(last_filter_parms(d, parse("<< /Filter [/Fl /AHx] /DecodeParms 8 0 R >>").dictionary()),
            parse("<< /K -1 /Columns 2550.0 /EndOfBlock false >>").dictionary());
}

}  // namespace
}  // namespace pdfdrell::cos
