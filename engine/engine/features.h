// Engine operations whose work belongs to feature components built apart
// from the engine: find and replace, finding web addresses without links,
// exporting comments as XFDF, straightening photographed pages and making
// documents of other files. The engine checks the document and words the
// refusals; the work goes through FeatureServices, which those components
// register. Without it each answers that it is not available yet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/replace_report.h"

namespace pdfdrell::engine {

class Session;

struct ReplaceRequest {
  std::string find;
  std::string replace;
  bool case_sensitive = false;
  bool whole_words = false;
};

// Every match; one match by its page and the centres of its first and last
// characters; or nothing (a dry run that only counts).
struct ReplaceEveryMatch {};
struct ReplaceOneMatch {
  PageIndex page = 0;
  OpPoint first_centre;
  OpPoint last_centre;
};
struct ReplaceNothing {};
using ReplaceTarget = std::variant<ReplaceEveryMatch, ReplaceOneMatch, ReplaceNothing>;

// A web address in the page text that no link covers.
struct UnlinkedWebAddress {
  PageIndex page = 0;
  std::vector<OpRect> rects;
  std::string url;
};

enum class CameraMode : std::uint8_t { Original = 0, Colour = 1, Greyscale = 2, BlackAndWhite = 3 };

// What a file became: its kind (0 a PDF, kept as it was) and the PDF bytes.
struct CreatedDocument {
  std::uint8_t input_kind = 0;
  SharedBytes bytes;
};

enum class InputKind : std::uint8_t { Pdf = 0, Image = 1, Text = 2, Office = 3, Unsupported = 4 };

class FeatureServices {
 public:
  virtual ~FeatureServices() = default;
  virtual Expected<ReplaceReport, EngineError> replace_text(const Session& session,
                                                            std::span<const PageIndex> pages,
                                                            const ReplaceRequest& request,
                                                            const ReplaceTarget& target,
                                                            std::span<const std::uint64_t> expected) = 0;
  virtual std::vector<UnlinkedWebAddress> find_unlinked_web_addresses(const Session& session) = 0;
  virtual Expected<std::string, EngineError> export_comments_xfdf(const Session& session,
                                                                  std::span<const CommentRef> comments) = 0;
  // The operation that puts the straightened, cleaned picture in place of
  // the page's content, labelled "Enhance camera image".
  virtual Expected<EditOp, EngineError> enhance_camera_page(const Session& session, PageIndex page,
                                                            const std::array<OpPoint, 4>& corners,
                                                            CameraMode mode, std::uint8_t level) = 0;
  // An image, text or Office file made into a PDF.
  virtual Expected<CreatedDocument, EngineError> convert_file(std::string_view name, InputKind kind,
                                                              SharedBytes bytes) = 0;
};

// The kind of a file by its first bytes, and by its name's extension for
// text and Office files.
InputKind detect_input_kind(std::string_view name, ByteSpan bytes);

}  // namespace pdfdrell::engine
