#include "engine/engine/scan_clean.h"

#include <algorithm>

namespace pdfdrell::engine {

ScanCleanResult clean_scan_images(const std::vector<ScanImage>& images, const ScanImageCleaner& clean) {
  ScanCleanResult out;
  for (const ScanImage& image : images) {
    if (auto reason = clean(image)) {
      out.skipped.push_back(SkippedImage{image.pages, image.label, std::move(*reason)});
      continue;
    }
    out.changed_pages.insert(out.changed_pages.end(), image.pages.begin(), image.pages.end());
  }
  std::sort(out.changed_pages.begin(), out.changed_pages.end());
  out.changed_pages.erase(std::unique(out.changed_pages.begin(), out.changed_pages.end()),
                          out.changed_pages.end());
  if (out.skipped.size() >= 2) order_skipped_images(out.skipped);
  return out;
}

}  // namespace pdfdrell::engine
