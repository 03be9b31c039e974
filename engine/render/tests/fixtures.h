// Hand-written pages for the render tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::render::testing {

struct PageSpec {
  std::string entries = "/MediaBox [0 0 200 100]";  // page dictionary entries
  std::string content = "0 0 1 rg 10 10 50 30 re f";
};

// A document of the given pages, with Helvetica as /F1 in each page's resources.
std::string make_pdf(const std::vector<PageSpec>& pages);

std::shared_ptr<const ByteVector> shared_bytes(std::string_view text);
std::shared_ptr<const ByteVector> read_bytes(const std::string& path);

}  // namespace pdfdrell::render::testing
