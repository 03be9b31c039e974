// What a render opens from and how it draws, as the engine session hands it
// over, and the interpreter settings built from it once per document or
// worker.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/object_id.h"
#include "engine/render/reading.h"

namespace pdfdrell::render {

// The options part of a RenderSource.
struct RenderOptions {
  std::shared_ptr<const std::string> password;  // absent: none given
  std::optional<ReadingParams> reading_colors;
  std::optional<std::uint64_t> decode_limit;    // absent: 1 GiB
  bool transparent_background = false;
  bool enforce_scale_limit = false;  // else a scale past the limits is reduced silently
  bool font_fallback = true;
  // The optional-content groups to draw hidden. Absent: the document's own
  // configuration decides; present (the user changed a layer): exactly these
  // groups are off and every other group is on.
  std::optional<std::set<cos::ObjectId>> hidden_layers;
  // Draw the pages without comment appearances.
  bool hide_comments = false;
};

// Cloned out of a session for a render or text job.
struct RenderSource {
  std::shared_ptr<const ByteVector> bytes;
  RenderOptions options;
};

inline constexpr std::uint64_t kDefaultDecodeLimit = 1073741824;

// The page interpreter's settings as this program fills them.
struct InterpreterSettings {
  std::uint64_t decode_limit = kDefaultDecodeLimit;  // also each job's allocation budget
  std::optional<ReadingParams> reading_colors;
  bool font_fallback = true;
};

InterpreterSettings build_interpreter_settings(const RenderOptions& options);

// The distinct warning codes of one job, in the order first seen. The
// interpreter reports into it from inside the drawing.
class WarningsCollector {
 public:
  void add(std::uint8_t code);
  std::vector<std::uint8_t> take();

 private:
  std::mutex mutex_;  // guards codes_
  std::vector<std::uint8_t> codes_;
};

// The settings of one job with the collector its warnings go to.
struct RenderContext {
  InterpreterSettings settings;
  std::shared_ptr<WarningsCollector> collector;
};

RenderContext make_render_context(const InterpreterSettings& settings,
                                  std::shared_ptr<WarningsCollector> collector);

// Enters one interpreter warning kind: kinds 2 to 5 (font, image decode,
// unsupported feature, resource limit) become codes 0 to 3, others are
// dropped.
void record_interpreter_warning(WarningsCollector& collector, std::uint8_t interpreter_kind);

}  // namespace pdfdrell::render
