// MuPDF calls these from inside its drawing; they hold no C++ objects, so a
// MuPDF error thrown through them unwinds nothing of ours.
#include "engine/render/detail/mupdf/recolour.h"

namespace pdfdrell::render::detail::mu {
namespace {

struct RecolourDevice {
  fz_device super;
  fz_device* target;
  RecolourSetup setup;
};

RecolourDevice* self(fz_device* dev) { return reinterpret_cast<RecolourDevice*>(dev); }
fz_device* target(fz_device* dev) { return self(dev)->target; }

enum class Paint { Text, Fill, Stroke };

// The colour to paint with instead of (cs, color); null keeps the original.
const float* replacement(fz_context* ctx, fz_device* dev, fz_colorspace* cs, const float* color,
                         fz_color_params params, Paint paint) {
  const RecolourSetup& s = self(dev)->setup;
  if (paint != Paint::Text && !s.line_art) return nullptr;
  float rgb[3] = {0, 0, 0};
  if (cs != nullptr && color != nullptr) {
    fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params);
  }
  const bool black = rgb[0] <= 0.1f && rgb[1] <= 0.1f && rgb[2] <= 0.1f;
  const bool white = rgb[0] >= 0.9f && rgb[1] >= 0.9f && rgb[2] >= 0.9f;
  if (paint == Paint::Fill && white) return s.background;
  if (s.only_black && !black) return nullptr;
  return s.text;
}

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
               fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  if (const float* c = replacement(ctx, dev, cs, color, params, Paint::Fill)) {
    fz_fill_path(ctx, target(dev), path, even_odd, ctm, fz_device_rgb(ctx), c, alpha, params);
  } else {
    fz_fill_path(ctx, target(dev), path, even_odd, ctm, cs, color, alpha, params);
  }
}

void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* st,
                 fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                 fz_color_params params) {
  if (const float* c = replacement(ctx, dev, cs, color, params, Paint::Stroke)) {
    fz_stroke_path(ctx, target(dev), path, st, ctm, fz_device_rgb(ctx), c, alpha, params);
  } else {
    fz_stroke_path(ctx, target(dev), path, st, ctm, cs, color, alpha, params);
  }
}

void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
               fz_rect scissor) {
  fz_clip_path(ctx, target(dev), path, even_odd, ctm, scissor);
}

void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                      const fz_stroke_state* st, fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_path(ctx, target(dev), path, st, ctm, scissor);
}

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
               fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  if (const float* c = replacement(ctx, dev, cs, color, params, Paint::Text)) {
    fz_fill_text(ctx, target(dev), text, ctm, fz_device_rgb(ctx), c, alpha, params);
  } else {
    fz_fill_text(ctx, target(dev), text, ctm, cs, color, alpha, params);
  }
}

void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* st,
                 fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                 fz_color_params params) {
  if (const float* c = replacement(ctx, dev, cs, color, params, Paint::Text)) {
    fz_stroke_text(ctx, target(dev), text, st, ctm, fz_device_rgb(ctx), c, alpha, params);
  } else {
    fz_stroke_text(ctx, target(dev), text, st, ctm, cs, color, alpha, params);
  }
}

void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  fz_clip_text(ctx, target(dev), text, ctm, scissor);
}

void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                      const fz_stroke_state* st, fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_text(ctx, target(dev), text, st, ctm, scissor);
}

void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  fz_ignore_text(ctx, target(dev), text, ctm);
}

void fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                fz_color_params params) {
  fz_fill_shade(ctx, target(dev), shade, ctm, alpha, params);
}

void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                fz_color_params params) {
  fz_fill_image(ctx, target(dev), image, ctm, alpha, params);
}

void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                     fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  fz_fill_image_mask(ctx, target(dev), image, ctm, cs, color, alpha, params);
}

void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                     fz_rect scissor) {
  fz_clip_image_mask(ctx, target(dev), image, ctm, scissor);
}

void pop_clip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, target(dev)); }

void begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                const float* bc, fz_color_params params) {
  fz_begin_mask(ctx, target(dev), area, luminosity, cs, bc, params);
}

void end_mask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, target(dev)); }

void begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                 int knockout, int blendmode, float alpha) {
  fz_begin_group(ctx, target(dev), area, cs, isolated, knockout, blendmode, alpha);
}

void end_group(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, target(dev)); }

int begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep,
               float ystep, fz_matrix ctm, int id) {
  return fz_begin_tile_id(ctx, target(dev), area, view, xstep, ystep, ctm, id);
}

void end_tile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, target(dev)); }

void render_flags(fz_context* ctx, fz_device* dev, int set, int clear) {
  fz_render_flags(ctx, target(dev), set, clear);
}

void set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  fz_set_default_colorspaces(ctx, target(dev), cs);
}

void begin_layer(fz_context* ctx, fz_device* dev, const char* name) {
  fz_begin_layer(ctx, target(dev), name);
}

void end_layer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, target(dev)); }

}  // namespace

fz_device* new_recolour_device(fz_context* ctx, fz_device* target_device, const RecolourSetup& setup) {
  RecolourDevice* dev = fz_new_derived_device(ctx, RecolourDevice);
  dev->target = target_device;
  dev->setup = setup;
  dev->super.fill_path = fill_path;
  dev->super.stroke_path = stroke_path;
  dev->super.clip_path = clip_path;
  dev->super.clip_stroke_path = clip_stroke_path;
  dev->super.fill_text = fill_text;
  dev->super.stroke_text = stroke_text;
  dev->super.clip_text = clip_text;
  dev->super.clip_stroke_text = clip_stroke_text;
  dev->super.ignore_text = ignore_text;
  dev->super.fill_shade = fill_shade;
  dev->super.fill_image = fill_image;
  dev->super.fill_image_mask = fill_image_mask;
  dev->super.clip_image_mask = clip_image_mask;
  dev->super.pop_clip = pop_clip;
  dev->super.begin_mask = begin_mask;
  dev->super.end_mask = end_mask;
  dev->super.begin_group = begin_group;
  dev->super.end_group = end_group;
  dev->super.begin_tile = begin_tile;
  dev->super.end_tile = end_tile;
  dev->super.render_flags = render_flags;
  dev->super.set_default_colorspaces = set_default_colorspaces;
  dev->super.begin_layer = begin_layer;
  dev->super.end_layer = end_layer;
  return &dev->super;
}

}  // namespace pdfdrell::render::detail::mu
