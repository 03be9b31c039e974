// What a tab keeps for the banners above its pages: the revision it shows,
// the pages too heavy to read, and which banners the user dismissed.
#pragma once

#include <cstdint>
#include <string>

namespace pdfdrell::ui::canvas {

// A tab that shows a snapshot of an earlier revision of another document.
struct RevisionView {
  std::uint64_t revision = 0;
  std::string from;             // the name of the document it was taken from
  bool signed_version = false;  // the revision a signature covers
  friend bool operator==(const RevisionView&, const RevisionView&) = default;
};

// A request of the banners that the signing tools carry out.
enum class SignatureRequest : std::uint8_t { None = 0, Lock = 1 };

}  // namespace pdfdrell::ui::canvas
