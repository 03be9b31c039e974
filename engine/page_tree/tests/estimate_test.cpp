#include "engine/page_tree/estimate.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/cos/parser.h"

namespace pdfdrell::page_tree {
namespace {

cos::Object parse(std::string_view text) {
  auto parsed = cos::parse_object(as_bytes(text));
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(*parsed) : cos::Object();
}

TEST(EstimatedSize, CountsValuesNamesStringsAndKeys) {
  struct Case {
    std::string_view text;
    std::uint64_t size;
  };
  const Case kCases[] = {
      {"null", 56},
      {"true", 56},
      {"-12", 56},
      {"3.5", 56},
      {"4 0 R", 56},
      {"(0123456789)", 66},
      {"/Type", 60},
      {"[]", 56},
      {"[1 (ab)]", 56 + 56 + 58},
      {"<< /Type /Page >>", 56 + 4 + 60},
      {"<< /A [<< /B 1 >>] >>", 56 + 1 + (56 + (56 + 1 + 56))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(estimated_size(parse(c.text)), c.size);
  }
}

TEST(EstimatedSize, StreamCountsItsDictionaryButNotItsData) {
  cos::Object stream(cos::Stream::make(cos::Dictionary{{"Length", 100000}},
                                       ByteVector(100000, 'x')));
  EXPECT_EQ(estimated_size(stream), 56u + 6 + 56);
}

TEST(EstimatedSize, DeepNestingSaturates) {
  // The parser refuses such depth; objects built in memory can have it.
  cos::Object deep = cos::Array{};
  for (int i = 0; i < 300; ++i) deep = cos::Array{std::move(deep)};
  EXPECT_EQ(estimated_size(deep), std::numeric_limits<std::uint64_t>::max());

  cos::Object shallow = cos::Array{};
  for (int i = 0; i < 256; ++i) shallow = cos::Array{std::move(shallow)};
  EXPECT_EQ(estimated_size(shallow), 257u * 56);
  // Asked from deeper down, the same value crosses the limit.
  EXPECT_EQ(estimated_size(shallow, 1), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace pdfdrell::page_tree
