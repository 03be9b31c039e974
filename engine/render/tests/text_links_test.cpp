#include "engine/render/text/links.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/text/detail/url.h"

namespace pdfdrell::render {
namespace {

using Numbers = std::vector<std::optional<float>>;

Numbers numbers(std::initializer_list<float> v) { return Numbers(v.begin(), v.end()); }

constexpr std::array<float, 4> kRect{0, 0, 100, 50};

TEST(QuadPoints, WholeArrayIgnored) {
  struct Case {
    std::string_view name;
    Numbers values;
    std::array<float, 4> rect;
  };
  Numbers long_array(8200, 1.0f);
  Numbers with_name = numbers({0, 0, 10, 0, 10, 10, 0, 10});
  with_name[3].reset();
  Numbers infinite = numbers({0, 0, 10, 0, 10, INFINITY, 0, 10});
  const Case cases[] = {
      {"more than 8192 numbers", long_array, kRect},
      {"not a multiple of 8", numbers({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1}), kRect},
      {"no numbers", {}, kRect},
      {"an element that is no number", with_name, kRect},
      {"an infinite number", infinite, kRect},
      {"a point 0.02 outside empties the rest too",
       numbers({0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 0, 10, 10, 0, 50.02f}), kRect},
      {"a reversed rectangle admits no point", numbers({0, 0, 10, 0, 10, 10, 0, 10}), {100, 0, 0, 50}},
      {"only degenerate quadrilaterals", numbers({0, 0, 10, 0, 20, 0, 30, 0}), kRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(quads_from_quad_points(c.values, c.rect).empty());
  }
}

TEST(QuadPoints, UsableQuadrilaterals) {
  // A point just under 0.01 outside is accepted; a degenerate one in the
  // middle is dropped, its neighbours kept.
  const Numbers v = numbers({0, 0, 10, 0, 0, 10, 10, 10,  //
                             5, 5, 5, 5, 5, 5, 5, 5,      //
                             20, -0.005f, 30, 0, 20, 10, 30, 10});
  const auto quads = quads_from_quad_points(v, kRect);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].v[2], 10);
  EXPECT_EQ(quads[1].v[0], 20);

  Numbers full;
  for (int q = 0; q < 1024; ++q)
    for (float f : {0.f, 0.f, 10.f, 0.f, 0.f, 10.f, 10.f, 10.f}) full.push_back(f);
  EXPECT_EQ(quads_from_quad_points(full, kRect).size(), 1024u);

  std::vector<LinkQuad> list{quads[0], LinkQuad{{1, 1, 1, 1, 1, 1, 1, 1}}, quads[1]};
  std::size_t cursor = 1;
  const auto next = next_proper_quad(list, cursor);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, quads[1]);
  EXPECT_EQ(cursor, 3u);
  EXPECT_FALSE(next_proper_quad(list, cursor));
}

TEST(QuadContains, Points) {
  const LinkQuad ccw{{0, 0, 10, 0, 10, 10, 0, 10}};
  const LinkQuad swapped{{0, 0, 10, 0, 0, 10, 10, 10}};  // P3 and P4 exchanged, as some writers do
  const LinkQuad line{{0, 0, 5, 0, 10, 0, 20, 0}};
  struct Case {
    float x, y;
    bool inside;
  };
  const Case cases[] = {{5, 5, true},   {0, 0, true},   {10, 5, true}, {10.01f, 5, false},
                        {-1, -1, false}, {NAN, 5, false}, {5, INFINITY, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(ccw.contains(c.x, c.y), c.inside);
    EXPECT_EQ(swapped.contains(c.x, c.y), c.inside);
  }
  EXPECT_FALSE(line.contains(5, 0));
}

TEST(ResolveLinkUri, Nothing) {
  const std::optional<std::string_view> base = "http://example.com/docs/a.pdf";
  const std::string long_base = "http://example.com/" + std::string(9000, 'a');
  struct Case {
    std::string_view name;
    std::optional<std::string_view> base;
    std::string_view target;
  };
  const Case cases[] = {
      {"no base", std::nullopt, "page.html"},
      {"empty target", base, ""},
      {"blank target", base, " \t "},
      {"e-mail link", base, "mailto:someone@example.com"},
      {"drive-letter path", base, "C:\\docs\\x.pdf"},
      {"file base with three slashes", "file:///home/x/", "y.html"},
      {"base without ://", "example.com/docs/", "y.html"},
      {"base of another scheme", "ftp://example.com/docs/", "y.html"},
      {"base ending after ://", "http://", "y.html"},
      {"tab inside the target", base, "a\tb.html"},
      {"line break in the base", "http://example.com/\ndocs/", "y.html"},
      {"no-break space in the target", base, "a\xC2\xA0" "b.html"},
      {"base too long", long_base, "y.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolve_link_uri(c.base, c.target), std::nullopt);
  }
}

TEST(ResolveLinkUri, Resolved) {
  struct Case {
    std::string_view base, target, result;
  };
  const Case cases[] = {
      {"http://example.com/docs/guide/a.pdf", "../img/./b c.png", "http://example.com/docs/img/b%20c.png"},
      {"https://example.com/docs/a.pdf?x=1", "/root/page", "https://example.com/root/page"},
      {"http://example.com/docs/", "//other.example.org/x", "http://other.example.org/x"},
      {"  http://Example.COM:80/a/b  ", " c?q=a b#f g ", "http://example.com/a/c?q=a%20b#f%20g"},
      {"https://example.com/a/b", "?only", "https://example.com/a/b?only"},
      {"https://example.com/a/b", "#frag", "https://example.com/a/b#frag"},
      {"https://example.com/a/b", "..\\..\\up", "https://example.com/up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(resolve_link_uri(c.base, c.target), std::optional<std::string>(c.result));
  }
}

TEST(UrlParser, Hosts) {
  struct Case {
    std::string_view input;
    std::optional<std::string_view> serialized;
  };
  const Case cases[] = {
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://192.168.0.257/", std::nullopt},
      {"http://[::1]:8080/x", "http://[::1]:8080/x"},
      {"http://[2001:db8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
      {"http://[::ffff:192.168.1.1]/", "http://[::ffff:c0a8:101]/"},
      {"http://[1::2::3]/", std::nullopt},
      {"http://B\xC3\xBC" "cher.example/", "http://xn--bcher-kva.example/"},
      {"https://h:443/", "https://h/"},
      {"http://h:65536/", std::nullopt},
      {"http://user:p@ss@h/", "http://user:p%40ss@h/"},
      {"http://a b/", std::nullopt},
      {"http:///x", "http://x/"},
      {"http://h/a/%2e%2E/b", "http://h/b"},
      {"mailto:x@y", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = text_detail::parse_url(c.input);
    ASSERT_EQ(url.has_value(), c.serialized.has_value());
    if (url) {
      EXPECT_EQ(url->serialize(), *c.serialized);
    }
  }
}

}  // namespace
}  // namespace pdfdrell::render
