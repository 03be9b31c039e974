// Reading the framing of an indirect object at a byte offset of the file:
// "N G obj", the object, and for a dictionary followed by "stream" the
// stream's data.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// An object as it stands in the file. The numbers are the header's, not the
// ones the caller asked for: callers compare them themselves.
struct IndirectObject {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  Object object;
};

// Turns the id of an indirect /Length into a non-negative length, or declines.
// A borrowed callable: it must outlive the call it is passed to. The default
// one always declines (readers of cross-reference data, the opening).
class LengthResolver {
 public:
  LengthResolver() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, LengthResolver>)
  LengthResolver(const F& f) noexcept  // NOLINT(google-explicit-constructor)
      : context_(&f), call_([](const void* c, ObjectId id) -> std::optional<std::uint64_t> {
          return (*static_cast<const F*>(c))(id);
        }) {}

  static LengthResolver declining() noexcept { return {}; }

  std::optional<std::uint64_t> operator()(ObjectId id) const {
    return call_ ? call_(context_, id) : std::nullopt;
  }

 private:
  const void* context_ = nullptr;
  std::optional<std::uint64_t> (*call_)(const void*, ObjectId) = nullptr;
};

// Ascending offsets of every "endstream" keyword of a file.
using EndstreamOffsets = std::vector<std::uint64_t>;

// Reads the indirect object at `offset`. With `shared_file` (the buffer that
// `file` views) a stream's data is a range of that buffer and nothing is
// copied; without it the data is copied into a buffer of its own. A stream's
// /Length is trusted only when what follows it looks like the end of the
// stream; otherwise the next "endstream" decides (found in `endstream_offsets`
// when given, else by scanning forward). The stream's dictionary gets /Length
// set to the data's actual length. Errors are Syntax errors.
Expected<IndirectObject, CosError> read_indirect_object(
    ByteSpan file, const StreamData* shared_file, std::uint64_t offset,
    LengthResolver length_resolver = {}, const EndstreamOffsets* endstream_offsets = nullptr);

// The generation of the header "number G obj" standing at `offset` (after
// white space and comments, within 128 bytes), or nothing.
std::optional<std::uint16_t> object_header_at(ByteSpan file, std::uint32_t number,
                                              std::uint64_t offset) noexcept;

// The nine bytes "endstream" stand at `offset`, followed by white space, a
// delimiter or the end of the bytes.
bool is_endstream_at(ByteSpan bytes, std::uint64_t offset) noexcept;

// Every offset where is_endstream_at holds, ascending. One pass over the file.
EndstreamOffsets find_endstream_offsets(ByteSpan file);

}  // namespace pdfdrell::cos
