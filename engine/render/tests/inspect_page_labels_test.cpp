#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/page_labels.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

struct Labels {
  std::vector<std::string> labels;
  std::vector<std::string> notes;
};

Labels labels_of(int pages, const std::string& page_labels, Objects objects = {}) {
  DocSpec spec;
  spec.pages = pages;
  spec.catalog = page_labels.empty() ? "" : "/PageLabels " + page_labels;
  spec.objects = std::move(objects);
  auto d = testing::inspect(spec);
  Labels l;
  if (!d.context) return l;
  for (int i = 0; i < pages; ++i) l.labels.push_back(std::to_string(i + 1));
  apply_page_labels(*d.context, **d.source->catalog(), l.labels, l.notes);
  return l;
}

using V = std::vector<std::string>;

TEST(PageLabels, Styles) {
  struct Case {
    int pages;
    std::string tree;
    V labels;
  };
  const Case cases[] = {
      {6, "<< /Nums [0 << /S /r >> 4 << /S /D >>] >>", {"i", "ii", "iii", "iv", "1", "2"}},
      {3, "<< /Nums [0 << /S /A /St 27 >>] >>", {"AA", "BB", "CC"}},
      {2, "<< /Nums [0 << /P (A-) /S /D /St 0 >>] >>", {"A-1", "A-2"}},
      {4, "<< /Nums [2 << /P (Appendix ) >>] >>", {"1", "2", "Appendix ", "Appendix "}},
      {2, "<< /Nums [0 << /S /X >>] >>", {"1", "2"}},
      {2, "<< /Nums [0 << /S /R /St 1999 /P 5 >>] >>", {"MCMXCIX", "MM"}},
      {2, "<< /Nums [0 << /P /Sec#20 /S /a /St 26 >>] >>", {"Sec z", "Sec aa"}},
      {2, "<< /Nums [-1 << /S /r >> 1 (x)] >>", {"1", "2"}},
      {3, "<< /Kids [<< /Nums [0 << /S /r >>] >> << /Nums [1 << /S /A >>] >>] >>", {"i", "A", "B"}},
      {1, "/Name", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    auto l = labels_of(c.pages, c.tree);
    EXPECT_EQ(l.labels, c.labels);
    EXPECT_TRUE(l.notes.empty());
  }
}

TEST(PageLabels, Warnings) {
  auto twice = labels_of(1, "<< /Nums [0 << /S /r >> 0 << /S /D >>] >>");
  EXPECT_EQ(twice.labels, V{"1"});
  EXPECT_EQ(twice.notes, V{"Page labels: a range starts on page 1 twice; the later one is used."});

  auto long_roman = labels_of(3, "<< /Nums [0 << /S /D >> 1 << /S /R /St 10000000 >>] >>");
  EXPECT_EQ(long_roman.labels, (V{"1", "2", "3"}));
  EXPECT_EQ(long_roman.notes,
            V{"Page labels: labels from page 2 exceed 1024 UTF-8 bytes; those pages show their physical page numbers."});
}

TEST(PageLabels, Failures) {
  const std::string skipped = "Page labels were skipped: ";
  const std::string tail = "; using physical page numbers.";
  Objects chain;
  for (int i = 0; i < 34; ++i) {
    chain.emplace_back(20 + i, "<< /Kids [" + std::to_string(21 + i) + " 0 R] >>");
  }
  chain.emplace_back(54, "<< /Nums [0 << /S /r >>] >>");
  Objects chain32;
  for (int i = 0; i < 32; ++i) {
    chain32.emplace_back(20 + i, "<< /Kids [" + std::to_string(21 + i) + " 0 R] >>");
  }
  chain32.emplace_back(52, "<< /Nums [0 << /S /r >>] >>");
  std::string nums = "[";
  for (int i = 0; i < 200001; ++i) nums += "0 1 ";
  nums += "]";

  struct Case {
    std::string tree;
    Objects objects;
    std::string failure;
  };
  const Case cases[] = {
      {"20 0 R", {{20, "<< /Kids [20 0 R] /Nums [0 << /S /r >>] >>"}}, "the number tree repeats a node or contains a cycle"},
      {"20 0 R", chain, "the number tree is too deep"},
      {"99 0 R", {}, "a number tree reference is missing or cyclic"},
      {"<< /Nums [0 99 0 R] >>", {}, "a number tree reference is missing or cyclic"},
      {"<< /Nums [0 << /P (" + std::string(2051, 'p') + ") >>] >>", {}, "a raw prefix exceeds 2050 bytes"},
      {"<< /Nums [0 << /P (" + std::string(1025, 'p') + ") >>] >>", {}, "a decoded prefix exceeds 1024 UTF-8 bytes"},
      {"<< /Nums " + nums + " >>", {}, "the number tree has too many entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    auto l = labels_of(2, c.tree, c.objects);
    EXPECT_EQ(l.labels, (V{"1", "2"}));
    EXPECT_EQ(l.notes, V{skipped + c.failure + tail});
  }
  auto ok = labels_of(2, "20 0 R", chain32);
  EXPECT_EQ(ok.labels, (V{"i", "ii"}));
  EXPECT_TRUE(ok.notes.empty());
}

TEST(PageLabels, WrongKindsFallBack) {
  EXPECT_EQ(labels_of(2, "<< /Nums [0 << /P 5 /S /D /St (x) >>] >>").labels, (V{"1", "2"}));
  EXPECT_EQ(labels_of(2, "<< /Nums 7 /Kids 8 >>").labels, (V{"1", "2"}));
}

}  // namespace
}  // namespace pdfdrell::render
