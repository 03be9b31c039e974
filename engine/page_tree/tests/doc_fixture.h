// Documents built in memory for the page-tree tests: objects are given as PDF
// text and stored in a new document's object table, so each test shows its
// tree in a few lines. Object 2 is the catalog and object 1 the tree root.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/cos/document.h"
#include "engine/cos/parser.h"
#include "engine/page_tree/walker.h"

namespace pdfdrell::page_tree::testing {

inline cos::Object parse(std::string_view text) {
  auto parsed = cos::parse_object(as_bytes(text));
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(*parsed) : cos::Object();
}

class DocFixture : public ::testing::Test {
 protected:
  void put(std::uint32_t number, std::string_view text) {
    doc_.set_object(number, 0, parse(text));
  }
  void put_object(std::uint32_t number, cos::Object object) {
    doc_.set_object(number, 0, std::move(object));
  }

  // The object numbers of the pages, in walk order.
  std::vector<std::uint32_t> page_numbers() const {
    std::vector<std::uint32_t> numbers;
    for (const InheritedPage& page : walk_page_tree(doc_)) numbers.push_back(page.id.number);
    return numbers;
  }

  cos::Document doc_ = cos::Document::create();
};

}  // namespace pdfdrell::page_tree::testing
