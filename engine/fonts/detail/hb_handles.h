// Owning handles for HarfBuzz objects and the one way this component opens a
// program with it: face 0, the program's bytes read in place (they must
// outlive the handles), positions in font units.
#pragma once

#include <hb.h>

#include <memory>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::detail {

struct HbBlobDeleter {
  void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
};
struct HbFaceDeleter {
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
};
struct HbFontDeleter {
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
};
struct HbBufferDeleter {
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};

using HbBlob = std::unique_ptr<hb_blob_t, HbBlobDeleter>;
using HbFace = std::unique_ptr<hb_face_t, HbFaceDeleter>;
using HbFont = std::unique_ptr<hb_font_t, HbFontDeleter>;
using HbBuffer = std::unique_ptr<hb_buffer_t, HbBufferDeleter>;

inline HbFace open_hb_face(ByteSpan program) {
  HbBlob blob(hb_blob_create(reinterpret_cast<const char*>(program.data()),
                             static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY,
                             nullptr, nullptr));
  return HbFace(hb_face_create(blob.get(), 0));
}

// A font whose scale is the face's own units per em, so that advances,
// offsets and outlines come back in font units.
inline HbFont open_hb_font(hb_face_t* face) {
  HbFont font(hb_font_create(face));
  auto units = static_cast<int>(hb_face_get_upem(face));
  hb_font_set_scale(font.get(), units, units);
  return font;
}

}  // namespace pdfdrell::fonts::detail
