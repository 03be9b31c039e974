#include "engine/ui/app/persisted_lists.h"

#include <gtest/gtest.h>

namespace pdfdrell::ui::app {
namespace {

TEST(PrivateDocumentEntries, UsableElementsOnly) {
  const auto entries = read_private_document_entries(R"([
    {"server": "https://sign.example", "id": "d1", "title": "Lease", "key": "k1",
     "links": [{"name": "Ann", "email": "ann@example.org", "url": "https://x"}, 5]},
    {"id": "d2", "title": "no key"},
    {"id": "", "key": "k3"},
    {"id": "d4", "key": "k4", "links": "not a list", "title": 7},
    "text",
    null
  ])");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].server, "https://sign.example");
  ASSERT_EQ(entries[0].links.size(), 2u);
  EXPECT_EQ(entries[0].links[0], (PrivateDocumentLink{"Ann", "ann@example.org", "https://x"}));
  EXPECT_EQ(entries[0].links[1], PrivateDocumentLink{}) << "a number gives three empty texts";
  EXPECT_EQ(entries[1].id, "d4");
  EXPECT_EQ(entries[1].title, "");
  EXPECT_TRUE(entries[1].links.empty());
  EXPECT_TRUE(read_private_document_entries("{\"id\": 1}").empty());
  EXPECT_TRUE(read_private_document_entries("[[[[").empty());
  EXPECT_TRUE(read_private_document_entries(std::string(100000, '[')).empty());
}

TEST(SessionFileEntries, PagesPathsAndTheLimit) {
  const auto entries = read_session_file_entries(R"([
    {"path": "/a.pdf", "page": 3},
    {"path": "/b.pdf", "page": -3},
    {"path": "/c.pdf", "page": 2.5},
    {"path": ""},
    {"page": 1},
    {"path": "/d.pdf"}
  ])", 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (SessionFileEntry{"/a.pdf", 3}));
  EXPECT_EQ(entries[1], (SessionFileEntry{"/b.pdf", std::nullopt}));
  EXPECT_EQ(entries[2], (SessionFileEntry{"/c.pdf", std::nullopt}));

  std::string many = "[";
  for (int i = 0; i < 100; ++i) many += std::string(i ? "," : "") + R"({"path": "/f)" + std::to_string(i) + "\"}";
  many += "]";
  const auto first = read_session_file_entries(many, 64);
  ASSERT_EQ(first.size(), 64u);
  EXPECT_EQ(first.back().path, "/f63");
}

TEST(Unpremultiply, Pixels) {
  const std::uint8_t pixels[] = {64, 32, 0, 128, 10, 20, 30, 0, 200, 0, 0, 100, 1, 2, 3, 255};
  const auto out = unpremultiply_rgba_bytes({}, pixels, {});
  EXPECT_EQ(out, (std::vector<std::uint8_t>{128, 64, 0, 128, 10, 20, 30, 0, 255, 0, 0, 100, 1, 2, 3, 255}));
  const std::uint8_t head[] = {9, 9};
  const std::uint8_t tail[] = {7};
  const auto framed = unpremultiply_rgba_bytes(head, std::span(pixels, 4), tail);
  EXPECT_EQ(framed, (std::vector<std::uint8_t>{9, 9, 128, 64, 0, 128, 7}));
}

}  // namespace
}  // namespace pdfdrell::ui::app
