#include "engine/cos/stream_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/filters/flate.h"

namespace pdfdrell::cos {
namespace {

Stream make_stream(std::string_view dict_text, std::string_view raw) {
  auto parsed = parse_object(as_bytes(dict_text));
  EXPECT_TRUE(parsed) << dict_text;
  return Stream::make(parsed ? std::move(parsed->dictionary()) : Dictionary{},
                      ByteVector(raw.begin(), raw.end()));
}

std::string text(const ByteVector& v) { return std::string(as_chars(v)); }

std::string flate(std::string_view s) { return text(filters::flate_encode(as_bytes(s))); }

TEST(StreamDecode, FilterChains) {
  using filters::FilterParams;
  struct Case {
    const char* dict;
    std::vector<FilterSpec> chain;
  };
  const Case cases[] = {
      {"<< >>", {}},
      {"<< /Filter [] >>", {}},
      {"<< /Filter /Fl >>", {{FilterKind::Flate}}},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>",
       {{FilterKind::Flate, FilterParams{12, 1, 8, 5, 1}}}},
      // A single name pairs with the first dictionary of a parameter array.
      {"<< /Filter /FlateDecode /DecodeParms [<< /Predictor 2 >>] >>",
       {{FilterKind::Flate, FilterParams{2, 1, 8, 1, 1}}}},
      // A single parameter dictionary belongs to position 0 only.
      {"<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms << /Predictor 12 >> >>",
       {{FilterKind::AsciiHex, FilterParams{12, 1, 8, 1, 1}}, {FilterKind::Flate}}},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12.0 /Colors 3.5 /Columns (4) "
       "/EarlyChange 7 0 R /BitsPerComponent 1e400 >> >>",
       {{FilterKind::Flate, FilterParams{12, 1, 8, 1, 1}}}},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 1e30 >> >>",
       {{FilterKind::Flate, FilterParams{INT64_MAX, 1, 8, 1, 1}}}},
      {"<< /Filter /Foo >>", {{FilterKind::other("Foo")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    const Stream s = make_stream(c.dict, "");
    EXPECT_EQ(stream_filter_chain(s), c.chain);
    auto checked = checked_filter_chain(s);
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, c.chain);
  }
}

TEST(StreamDecode, DecodesWithinLimits) {
  struct Case {
    const char* name;
    std::string dict;
    std::string raw;
    std::uint64_t limit;
    std::string out;            // with error null
    const char* error = nullptr;  // the CosError text
  };
  const std::string hello = flate("hello world");
  const Case cases[] = {
      {"no filter", "<< >>", "0123456789", 10, "0123456789"},
      {"no filter over the limit", "<< >>", "0123456789", 9, "",
       "stream data could not be decoded: decoded output exceeds the limit of 9 bytes"},
      {"a huge limit is capped at 1 GiB", "<< >>", "abc", std::uint64_t{1} << 40, "abc"},
      {"empty filter array is unfiltered", "<< /Filter [] >>", "abc", 100, "abc"},
      {"flate", "<< /Filter /FlateDecode >>", hello, 100, "hello world"},
      {"hex then flate", "<< /Filter [/AHx /Fl] >>", [&] {
         std::string hex;
         for (unsigned char c : hello) {
           static constexpr char d[] = "0123456789ABCDEF";
           hex += d[c >> 4];
           hex += d[c & 15];
         }
         return hex + ">";
       }(), 100, "hello world"},
      {"flate over the limit", "<< /Filter /FlateDecode >>", hello, 5, "",
       "stream data could not be decoded: decoded output exceeds the limit of 5 bytes"},
      {"filter given by reference", "<< /Filter 5 0 R >>", "abc", 100, "",
       "stream data could not be decoded: unsupported filter: /Filter is not a name or an array "
       "of names"},
      {"array holding a non-name", "<< /Filter [/FlateDecode 1] >>", "abc", 100, "",
       "stream data could not be decoded: unsupported filter: /Filter is not a name or an array "
       "of names"},
      {"image filter", "<< /Filter /DCTDecode >>", "abc", 100, "",
       "stream data could not be decoded: unsupported filter: DCTDecode"},
      {"lenient keeps the decoded part", "<< /Filter /ASCIIHexDecode >>", "4142zz", 100, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stream s = make_stream(c.dict, c.raw);
    auto r = decode_stream_data(s, c.limit);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind(), CosError::Kind::Decode);
      EXPECT_EQ(r.error().message(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(text(*r), c.out);
    }
  }

  const Stream damaged = make_stream("<< /Filter /ASCIIHexDecode >>", "4142zz");
  auto strict = decode_stream_data_strict(damaged, 100);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message().rfind("stream data could not be decoded: ASCIIHexDecode: corrupt data: ", 0), 0u)
      << strict.error().message();
  auto counted = decode_counted(damaged, 100);
  ASSERT_TRUE(counted);
  EXPECT_TRUE(counted->damaged);
  EXPECT_EQ(text(counted->bytes), "AB");
  EXPECT_FALSE(decode_counted_strict(damaged, 100));

  const Stream raw = make_stream("<< >>", "0123456789");
  EXPECT_EQ(decode_counted(raw, 100)->counted, 10u);

  // Only the first filter is undone: the output is still Flate data.
  const Stream two = make_stream("<< /Filter [/ASCIIHexDecode /FlateDecode] >>", "41>");
  EXPECT_EQ(text(*decode_first_filter(two, 100)), "A");
}

TEST(StreamDecode, DecodableChains) {
  const std::pair<const char*, bool> cases[] = {
      {"<< >>", true},
      {"<< /Filter [/A85 /Fl /RL /LZW /AHx] >>", true},
      {"<< /Filter [/FlateDecode /CCITTFaxDecode] >>", true},
      {"<< /Filter /JBIG2Decode >>", true},
      {"<< /Filter [/JBIG2Decode /FlateDecode] >>", false},
      {"<< /Filter /DCTDecode >>", false},
      {"<< /Filter /JPXDecode >>", false},
      {"<< /Filter /Unknown >>", false},
      {"<< /Filter [/Crypt /FlateDecode] >>", true},
      {"<< /Filter (FlateDecode) >>", false},
  };
  for (auto [dict, decodable] : cases) {
    SCOPED_TRACE(dict);
    EXPECT_EQ(is_decodable_chain(make_stream(dict, "")), decodable);
  }
}

TEST(StreamDecode, MakeFlateStream) {
  auto parsed = parse_object(as_bytes("<< /Filter /ASCIIHexDecode /DecodeParms << >> /Length 3 >>"));
  ASSERT_TRUE(parsed);
  const Stream s = make_flate_stream(std::move(parsed->dictionary()), as_bytes("some content"));
  ASSERT_EQ(s.dict.size(), 2u);
  EXPECT_EQ(s.dict.entry(0).key(), "Filter");
  EXPECT_TRUE(s.dict.entry(0).value.is_name("FlateDecode"));
  EXPECT_EQ(s.dict.find_integer(names::Length), 3);
  EXPECT_EQ(s.start, 0u);
  EXPECT_EQ(s.end, s.data->size());
  EXPECT_EQ(text(*decode_stream_data(s, 100)), "some content");
}

}  // namespace
}  // namespace pdfdrell::cos
