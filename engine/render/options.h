// What a render opens from and how it draws, as the engine session hands it
// over, and the interpreter settings built from it once per document or
// worker.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/object_id.h"
#include "engine/render/reading.h"
#include "engine/render/system_font/cjk_fallback.h"

namespace pdfdrell::render {

// The options part of a RenderSource.
struct RenderOptions {
  std::shared_ptr<const std::string> password;  // absent: none given
  std::optional<ReadingParams> reading_colors;
  std::optional<std::uint64_t> decode_limit;    // absent: 1 GiB
  bool transparent_background = false;
  bool enforce_scale_limit = false;  // else a scale past the limits is reduced silently
  bool font_fallback = true;
  // Layer (optional content group) visibility. Absent: the document's
  // default configuration decides. Present: exactly the groups listed are
  // hidden and every other group of the document is shown; the engine
  // passes the layers of the structure report whose `visible` is false.
  std::optional<std::vector<cos::ObjectId>> hidden_layers;
  // The same for print requests, when it differs from the screen's.
  std::optional<std::vector<cos::ObjectId>> print_hidden_layers;
  // Annotations other than form-field widgets (comments, markup, stamps,
  // links' appearances) are left out of the drawing.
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
  // Asked for the fonts a document does not embed: the CJK fallback around
  // the interpreter's own faces, with the options' system-font switch.
  std::shared_ptr<const FontResolver> font_resolver;
  // Print requests draw with fallback off, as the printed page must not
  // depend on the fonts of this machine.
  std::shared_ptr<const FontResolver> print_font_resolver;
  std::optional<std::vector<cos::ObjectId>> hidden_layers;
  std::optional<std::vector<cos::ObjectId>> print_hidden_layers;
  bool hide_comments = false;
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
