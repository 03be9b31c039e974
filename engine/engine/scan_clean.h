// The in-place work of "Enhance scanned file": each chosen image is cleaned
// by the recognition component or left with a reason.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/cos/object_id.h"
#include "engine/engine/orderings.h"

namespace pdfdrell::engine {

struct ScanImage {
  std::string label;
  std::vector<std::uint64_t> pages;
  cos::ObjectId object;
};

struct ScanCleanResult {
  std::vector<std::uint64_t> changed_pages;  // ascending, each once
  std::vector<SkippedImage> skipped;         // ordered by first page
};

// Cleans one image in place; the reason when it left it ("it is not an
// image", "its samples don't match its size", ...).
using ScanImageCleaner = std::function<std::optional<std::string>(const ScanImage&)>;

ScanCleanResult clean_scan_images(const std::vector<ScanImage>& images, const ScanImageCleaner& clean);

}  // namespace pdfdrell::engine
