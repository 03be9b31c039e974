#include <gtest/gtest.h>
#include <zlib.h>

#include <limits>

#include "engine/filters/ascii.h"
#include "engine/filters/encode.h"
#include "engine/filters/flate.h"
#include "engine/filters/lzw.h"
#include "engine/filters/run_length.h"
#include "engine/filters/tests/test_util.h"

namespace pdfdrell::filters {
namespace {

using testing::bytes;
using testing::text;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

ByteVector raw_deflate(ByteSpan data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  ByteVector out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void expect_corrupt(const StageOutcome& r, std::string_view filter, std::string_view detail) {
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(*r.error, FilterError::corrupt(filter, std::string(detail)));
}

// ---- Flate

TEST(Flate, ZlibAndRawDeflateDecode) {
  const ByteVector plain = testing::noise(5000, 1);
  const ByteVector zlib = flate_encode(plain);
  ASSERT_GE(zlib.size(), 2u);
  EXPECT_EQ(zlib[0], 0x78);
  EXPECT_EQ(zlib[1], 0x9C);
  StageOutcome r = flate_decode(zlib, kNoLimit);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, plain);

  r = flate_decode(raw_deflate(plain), kNoLimit);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, plain);
}

TEST(Flate, TrailerIsNotCheckedAndTrailingGarbageIgnored) {
  const ByteVector plain = bytes("hello hello hello");
  ByteVector zlib = flate_encode(plain);
  zlib[zlib.size() - 1] ^= 0xFF;  // wrong Adler-32
  zlib.insert(zlib.end(), {'j', 'u', 'n', 'k'});
  StageOutcome r = flate_decode(zlib, kNoLimit);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, plain);
}

TEST(Flate, PresetDictionaryIsRefusedWithoutRetry) {
  FlateRetry retry{100};
  StageOutcome r = flate_decode(bytes({0x78, 0xBB, 1, 2, 3}), 100, retry);
  expect_corrupt(r, "FlateDecode", "zlib preset dictionary is not allowed in PDF");
  EXPECT_TRUE(r.output.empty());
  EXPECT_FALSE(retry.attempted);
}

TEST(Flate, TruncatedKeepsWhatInflated) {
  const ByteVector plain = testing::noise(100000, 3);
  ByteVector zlib = flate_encode(plain);
  zlib.resize(zlib.size() / 2);
  StageOutcome r = flate_decode(zlib, kNoLimit);
  expect_corrupt(r, "FlateDecode", "unexpected end of deflate data");
  ASSERT_GT(r.output.size(), 1000u);
  EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), plain.begin()));
}

TEST(Flate, DamagedDataReportsZlibMessage) {
  // Block type 3 is invalid in a deflate stream.
  StageOutcome r = inflate_raw(bytes({0x07, 0x00}), kNoLimit);
  expect_corrupt(r, "FlateDecode", "deflate decompression error: invalid block type");
}

// A raw stored block whose first bytes, 78 9C, also pass as a zlib header;
// read from the third byte the block lengths do not match.
ByteVector raw_stored_looking_like_zlib(std::uint8_t tail) {
  ByteVector data = bytes({0x78, 0x9C, 0x00, 0x63, 0xFF});
  data.resize(5 + 0x9C, 'x');
  data.push_back(tail);
  data.push_back(0x00);
  return data;
}

TEST(Flate, RawDataThatLooksLikeZlibGetsSecondAttempt) {
  const ByteVector raw = raw_stored_looking_like_zlib(0x03);  // then an empty final block
  FlateRetry retry{kNoLimit};
  StageOutcome r = flate_decode(raw, kNoLimit, retry);
  EXPECT_TRUE(retry.attempted);
  ASSERT_TRUE(r.ok()) << r.error->message();
  EXPECT_EQ(r.output, ByteVector(0x9C, 'x'));
  EXPECT_EQ(r.extra_work, 0u);

  // The second attempt has its own limit.
  FlateRetry tight{0x9B};
  r = flate_decode(raw, kNoLimit, tight);
  EXPECT_EQ(*r.error, FilterError::output_limit(0x9B));

  // Without the means to pay for it, the stage stops.
  FlateRetry unpaid;
  r = flate_decode(raw, kNoLimit, unpaid);
  EXPECT_EQ(*r.error, FilterError::budget_spent());
  EXPECT_FALSE(unpaid.attempted);
}

TEST(Flate, BothAttemptsFailingKeepFirstErrorAndCountSecondOutput) {
  const ByteVector data = raw_stored_looking_like_zlib(0x07);  // then an invalid block
  FlateRetry retry{kNoLimit};
  StageOutcome r = flate_decode(data, kNoLimit, retry);
  EXPECT_TRUE(retry.attempted);
  expect_corrupt(r, "FlateDecode", "deflate decompression error: invalid stored block lengths");
  EXPECT_TRUE(r.output.empty());
  EXPECT_EQ(r.extra_work, 0x9Cu);
}

TEST(Flate, PartialOutputMeansNoSecondAttempt) {
  ByteVector zlib = flate_encode(testing::noise(50000, 9));
  zlib.resize(zlib.size() / 3);
  FlateRetry retry{kNoLimit};
  StageOutcome r = flate_decode(zlib, kNoLimit, retry);
  EXPECT_FALSE(retry.attempted);
  EXPECT_FALSE(r.output.empty());
}

TEST(Flate, OutputLimitIsExact) {
  const ByteVector plain(10000, 'q');
  const ByteVector zlib = flate_encode(plain);
  StageOutcome r = flate_decode(zlib, 10000);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output.size(), 10000u);
  r = flate_decode(zlib, 9999);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(*r.error, FilterError::output_limit(9999));
  EXPECT_TRUE(r.output.empty());
  r = flate_decode(zlib, 0);
  EXPECT_EQ(*r.error, FilterError::output_limit(0));
}

TEST(Flate, EmptyInputIsUnexpectedEnd) {
  expect_corrupt(flate_decode({}, kNoLimit), "FlateDecode", "unexpected end of deflate data");
  // An empty zlib stream decodes to nothing.
  StageOutcome r = flate_decode(flate_encode({}), kNoLimit);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.output.empty());
}

// ---- LZW

TEST(Lzw, EncoderExamples) {
  EXPECT_EQ(lzw_encode({}, 1), bytes({0x80, 0x40, 0x40}));
}

TEST(Lzw, DecodesKnownStream) {
  // The classic example of the PDF reference: 45 45 45 45 45 65 45 45 45 66.
  const ByteVector coded = bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
  StageOutcome r = lzw_decode(coded, kNoLimit, 1);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, bytes({0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x41, 0x2D, 0x2D, 0x2D, 0x42}));
}

TEST(Lzw, RoundTripsAcrossWidthsAndClears) {
  struct Case {
    const char* name;
    ByteVector data;
  };
  ByteVector runs;
  for (int i = 0; i < 40000; ++i) runs.push_back(static_cast<std::uint8_t>((i / 7) % 5));
  const Case kCases[] = {
      {"one byte", bytes({'x'})},
      {"noise, many clears", testing::noise(60000, 4)},
      {"repetitive", runs},
      {"kwkwk", ByteVector(5000, 'a')},
  };
  for (const Case& c : kCases) {
    for (std::int64_t early : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " early " + std::to_string(early));
      const ByteVector coded = lzw_encode(c.data, early);
      StageOutcome r = lzw_decode(coded, kNoLimit, early);
      ASSERT_TRUE(r.ok()) << r.error->message();
      EXPECT_EQ(r.output, c.data);
    }
  }
}

TEST(Lzw, EarlyChangeMovesTheWidthSwitch) {
  const ByteVector data = testing::noise(600, 5);
  const ByteVector early = lzw_encode(data, 1);
  const ByteVector late = lzw_encode(data, 0);
  EXPECT_NE(early, late);
  EXPECT_EQ(lzw_encode(data, 2), early);
  // Read with the other setting, the width switch lands one code apart.
  StageOutcome wrong = lzw_decode(early, kNoLimit, 0);
  EXPECT_NE(wrong.output, data);
}

TEST(Lzw, Errors) {
  // 9-bit code 258 first.
  StageOutcome r = lzw_decode(bytes({0x81, 0x00}), kNoLimit, 1);
  expect_corrupt(r, "LZWDecode", "code 258 before any table entry");
  // 'A' (65), then code 300 while next is 258.
  // 001000001 100101100
  r = lzw_decode(bytes({0x20, 0xCB, 0x00}), kNoLimit, 1);
  expect_corrupt(r, "LZWDecode", "code 300 not in table (next 258)");
  EXPECT_EQ(r.output, bytes({'A'}));
}

TEST(Lzw, MissingEndCodeAndPartialCodeAreFine) {
  ByteVector coded = lzw_encode(bytes("ABABABAB"), 1);
  StageOutcome full = lzw_decode(coded, kNoLimit, 1);
  coded.pop_back();  // loses the end code and part of the last
  StageOutcome cut = lzw_decode(coded, kNoLimit, 1);
  EXPECT_TRUE(cut.ok());
  EXPECT_EQ(full.output, bytes("ABABABAB"));
  ASSERT_LE(cut.output.size(), full.output.size());
  EXPECT_TRUE(std::equal(cut.output.begin(), cut.output.end(), full.output.begin()));
}

TEST(Lzw, Limit) {
  const ByteVector coded = lzw_encode(ByteVector(100, 'z'), 1);
  EXPECT_TRUE(lzw_decode(coded, 100, 1).ok());
  StageOutcome r = lzw_decode(coded, 99, 1);
  EXPECT_EQ(*r.error, FilterError::output_limit(99));
  EXPECT_TRUE(r.output.empty());
}

// ---- ASCIIHex

TEST(AsciiHex, Decodes) {
  struct Case {
    std::string_view in;
    ByteVector out;
  };
  const Case kCases[] = {
      {"414", bytes({0x41, 0x40})},
      {"41>42", bytes({0x41})},
      {" 4\n1\t4 2\r\f\0 >", bytes({0x41, 0x42})},
      {"aBcD", bytes({0xAB, 0xCD})},
      {"", {}},
      {">", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    StageOutcome r = ascii_hex_decode(as_bytes(c.in), kNoLimit);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.output, c.out);
  }
}

TEST(AsciiHex, NulIsWhiteSpace) {
  const ByteVector in = bytes({'4', 0, '1'});
  EXPECT_EQ(ascii_hex_decode(in, kNoLimit).output, bytes({0x41}));
}

TEST(AsciiHex, ErrorsKeepEarlierBytes) {
  StageOutcome r = ascii_hex_decode(as_bytes("4G"), kNoLimit);
  expect_corrupt(r, "ASCIIHexDecode", "invalid character 0x47 at offset 1");
  EXPECT_TRUE(r.output.empty());
  r = ascii_hex_decode(as_bytes("41 42\nzz"), kNoLimit);
  expect_corrupt(r, "ASCIIHexDecode", "invalid character 0x7a at offset 6");
  EXPECT_EQ(r.output, bytes("AB"));
}

TEST(AsciiHex, LimitIncludesOddDigit) {
  EXPECT_TRUE(ascii_hex_decode(as_bytes("41424"), 3).ok());
  StageOutcome r = ascii_hex_decode(as_bytes("41424"), 2);
  EXPECT_EQ(*r.error, FilterError::output_limit(2));
  EXPECT_TRUE(r.output.empty());
}

TEST(AsciiHex, Encodes) {
  EXPECT_EQ(text(ascii_hex_encode({})), ">");
  EXPECT_EQ(text(ascii_hex_encode(bytes({0x00, 0xAB, 0xFF}))), "00ABFF>");
  const std::string out = text(ascii_hex_encode(ByteVector(33, 0x11)));
  EXPECT_EQ(out, std::string(64, '1') + "\n11>");
}

// ---- ASCII85

TEST(Ascii85, Decodes) {
  struct Case {
    std::string_view in;
    ByteVector out;
  };
  const Case kCases[] = {
      {"<~z~>", bytes({0, 0, 0, 0})},
      {"FCfN8~>", bytes("test")},
      {":ddb", bytes("PDF")},
      {"  \n<~FC fN\n8~>garbage", bytes("test")},
      {"FCfN8~", bytes("test")},
      {"!!!~>", bytes({0, 0})},
      {"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    StageOutcome r = ascii85_decode(as_bytes(c.in), kNoLimit);
    EXPECT_TRUE(r.ok()) << r.error->message();
    EXPECT_EQ(r.output, c.out);
  }
}

TEST(Ascii85, Errors) {
  struct Case {
    std::string_view in;
    std::string_view detail;
    ByteVector kept;
  };
  const Case kCases[] = {
      {"!!!!z", "'z' inside a group at 4", {}},
      {"uuuuu", "group ending at 4 exceeds 2^32", {}},
      {"<~ FCfN8uuuuu", "group ending at 10 exceeds 2^32", bytes("test")},
      {"FCfN8!", "final group has a single character", bytes("test")},
      {"uuuu", "final group exceeds 2^32", {}},
      {"FCfN8{", "invalid character 0x7b at 5", bytes("test")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    StageOutcome r = ascii85_decode(as_bytes(c.in), kNoLimit);
    expect_corrupt(r, "ASCII85Decode", c.detail);
    EXPECT_EQ(r.output, c.kept);
  }
}

TEST(Ascii85, Limit) {
  EXPECT_TRUE(ascii85_decode(as_bytes("FCfN8:ddb"), 7).ok());
  EXPECT_EQ(*ascii85_decode(as_bytes("FCfN8:ddb"), 6).error, FilterError::output_limit(6));
  EXPECT_EQ(*ascii85_decode(as_bytes("zz"), 7).error, FilterError::output_limit(7));
}

TEST(Ascii85, EncodesAndRoundTrips) {
  EXPECT_EQ(text(ascii85_encode(bytes({0, 0, 0, 0}))), "z~>");
  EXPECT_EQ(text(ascii85_encode(bytes({0, 0}))), "!!!~>");
  EXPECT_EQ(text(ascii85_encode(bytes("test"))), "FCfN8~>");
  const ByteVector data = testing::noise(1001, 8);
  const ByteVector coded = ascii85_encode(data);
  std::size_t line = 0;
  for (std::uint8_t c : coded) {
    line = c == '\n' ? 0 : line + 1;
    ASSERT_LE(line, 77u);  // 75 characters, and "~>" without the check
  }
  StageOutcome r = ascii85_decode(coded, kNoLimit);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, data);
}

// ---- RunLength

TEST(RunLength, Decodes) {
  EXPECT_EQ(run_length_decode(bytes({0x02, 'A', 'B', 'C', 0x80, 'x'}), kNoLimit).output, bytes("ABC"));
  StageOutcome r = run_length_decode(bytes({0xFE, 'A'}), kNoLimit);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, bytes("AAA"));
  r = run_length_decode(bytes({0x05, 'A'}), kNoLimit);
  expect_corrupt(r, "RunLengthDecode", "truncated literal run");
  EXPECT_EQ(r.output, bytes("A"));
  r = run_length_decode(bytes({0x00, 'A', 0xFE}), kNoLimit);
  expect_corrupt(r, "RunLengthDecode", "truncated repeat run");
  EXPECT_EQ(r.output, bytes("A"));
}

TEST(RunLength, LimitCountsOnlyBytesThatExist) {
  EXPECT_TRUE(run_length_decode(bytes({0xFE, 'A'}), 3).ok());
  EXPECT_EQ(*run_length_decode(bytes({0xFE, 'A'}), 2).error, FilterError::output_limit(2));
  // A truncated literal of 1 byte within a limit of 1 is damage, not a limit.
  StageOutcome r = run_length_decode(bytes({0x7F, 'A'}), 1);
  expect_corrupt(r, "RunLengthDecode", "truncated literal run");
}

TEST(RunLength, Encodes) {
  EXPECT_EQ(run_length_encode({}), bytes({0x80}));
  EXPECT_EQ(run_length_encode(bytes("AAB")), bytes({0xFF, 'A', 0x00, 'B', 0x80}));
  EXPECT_EQ(run_length_encode(bytes("ABCC")), bytes({0x01, 'A', 'B', 0xFF, 'C', 0x80}));
  const ByteVector same = run_length_encode(ByteVector(300, 'x'));
  EXPECT_EQ(same, bytes({129, 'x', 129, 'x', 257 - 44, 'x', 0x80}));
  const ByteVector data = testing::noise(1000, 2);
  StageOutcome r = run_length_decode(run_length_encode(data), kNoLimit);
  EXPECT_EQ(r.output, data);
}

// ---- encode_stream

TEST(EncodeStream, DispatchesAndRoundTrips) {
  const ByteVector data = testing::noise(777, 11);
  FilterParams p;
  p.predictor = 12;
  p.columns = 7;
  auto flate = encode_stream(FilterKind::Flate, p, data);
  ASSERT_TRUE(flate);
  StageOutcome inflated = flate_decode(*flate, kNoLimit);
  EXPECT_EQ(inflated.output.size(), 777u + 111u);  // one type byte per row

  auto lzw = encode_stream(FilterKind::Lzw, FilterParams{}, data);
  ASSERT_TRUE(lzw);
  EXPECT_EQ(lzw_decode(*lzw, kNoLimit, 1).output, data);

  auto refused = encode_stream(FilterKind::Dct, FilterParams{}, data);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "unsupported filter: encoding with DCTDecode");
  refused = encode_stream(FilterKind::other("Foo"), FilterParams{}, data);
  EXPECT_EQ(refused.error().message(), "unsupported filter: encoding with Foo");

  p.predictor = 7;
  refused = encode_stream(FilterKind::Flate, p, data);
  EXPECT_EQ(refused.error(), FilterError::unsupported("Predictor 7"));
}

}  // namespace
}  // namespace pdfdrell::filters
