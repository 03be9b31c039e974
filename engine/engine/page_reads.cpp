#include "engine/engine/page_reads.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/content/tokenizer.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/stream_decode.h"
#include "engine/cos/writer/save.h"
#include "engine/engine/object_updates.h"
#include "engine/engine/picture_decode.h"
#include "engine/engine/session.h"
#include "engine/engine/step_guard.h"
#include "engine/page_tree/geometry.h"
#include "engine/page_tree/walker.h"

namespace pdfdrell::engine {

namespace {

// Saved graphics states followed at most; deeper saves are counted but not kept.
constexpr std::size_t kMaxSavedStates = 256;
// What one page's content may decode to.
constexpr std::uint64_t kContentLimit = cos::kFullDecodeLimit;
std::string no_editing(std::string_view what) { return std::string(what) + " is not available in this program yet"; }

std::optional<page_tree::InheritedPage> nth_page(const cos::Document& document, PageIndex page) {
  page_tree::PageTreeWalker walker(document);
  for (PageIndex i = 0;; ++i) {
    auto next = walker.next();
    if (!next) return std::nullopt;
    if (i == page) return next;
  }
}

content::Matrix multiply(const content::Matrix& m, const content::Matrix& n) {
  // m then n: a point goes through m first.
  return {m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,
          m.c * n.a + m.d * n.c,       m.c * n.b + m.d * n.d,
          m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

OpRect to_op(const content::Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

std::optional<OpRect> intersect(const OpRect& a, const content::Rect& box) {
  const OpRect r{std::max(a.x0, box.x0), std::max(a.y0, box.y0), std::min(a.x1, box.x1),
                 std::min(a.y1, box.y1)};
  if (!(r.x0 < r.x1) || !(r.y0 < r.y1)) return std::nullopt;
  return r;
}

// The page's content streams decoded and joined, each followed by a space.
std::optional<ByteVector> page_content(const cos::Document& document, const cos::Dictionary& page) {
  const cos::Object* contents = page.find("Contents");
  if (!contents) return ByteVector{};
  const cos::SharedObject resolved = cos::resolve_reference(document, *contents);
  if (!resolved) return std::nullopt;
  std::vector<cos::SharedObject> streams;
  if (resolved->is_stream()) {
    streams.push_back(resolved);
  } else if (const cos::Array* parts = resolved->as_array()) {
    for (const cos::Object& part : *parts) {
      cos::SharedObject s = cos::resolve_reference(document, part);
      if (s && s->is_stream()) streams.push_back(std::move(s));
    }
  } else {
    return std::nullopt;
  }
  ByteVector joined;
  for (const cos::SharedObject& s : streams) {
    auto data = cos::decode_stream_data(s->stream(), kContentLimit - std::min(kContentLimit, joined.size()));
    if (!data) return std::nullopt;
    joined.insert(joined.end(), data->begin(), data->end());
    joined.push_back(' ');
  }
  return joined;
}

std::optional<cos::Dictionary> xobjects_of(const cos::Document& document, const cos::Dictionary& page) {
  const cos::Object* resources = page.find("Resources");
  if (!resources) return std::nullopt;
  auto dict = cos::resolve_dictionary(document, *resources);
  if (!dict) return std::nullopt;
  const cos::Object* xobjects = dict->find("XObject");
  if (!xobjects) return std::nullopt;
  return cos::resolve_dictionary(document, *xobjects);
}

const content::Rect kUnitSquare{0, 0, 1, 1};

}  // namespace

std::vector<PlacedImage> read_page_images(const cos::Document& document, PageIndex page) {
  std::vector<PlacedImage> out;
  auto found = nth_page(document, page);
  if (!found) return out;
  const cos::Dictionary& dict = found->dict;
  auto data = page_content(document, dict);
  if (!data) return out;
  const content::Rect box = page_tree::page_visible_box(dict, document);
  const std::optional<cos::Dictionary> xobjects = xobjects_of(document, dict);

  // The graphics state a picture's placement depends on: the transform and
  // the box of the clipping paths set so far (page space).
  struct State {
    content::Matrix ctm;
    std::optional<OpRect> clip;
    bool clipped_away = false;  // a clip left nothing visible
  };
  State state;
  std::vector<State> saved;
  std::size_t unsaved_depth = 0;  // saves past the bound, matched by restores first
  // The box of the path being built, in page space; a clip set with W or W*
  // takes effect when the path is ended.
  std::optional<OpRect> path;
  bool clip_pending = false;
  auto add_point = [&](double x, double y) {
    const content::Matrix& m = state.ctm;
    const double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
    if (!std::isfinite(px) || !std::isfinite(py)) return;
    if (!path) {
      path = OpRect{px, py, px, py};
    } else {
      path = OpRect{std::min(path->x0, px), std::min(path->y0, py), std::max(path->x1, px),
                    std::max(path->y1, py)};
    }
  };
  auto place = [&](PlacedImage image, const content::Rect& unit) {
    image.matrix = state.ctm;
    image.rect = to_op(content::transform_rect(state.ctm, unit));
    image.bounds = image.rect;
    image.visible_rect = intersect(image.rect, box);
    if (state.clip) {
      image.clips.push_back(ImageClip{false, state.clip});
      if (image.visible_rect)
        image.visible_rect = intersect(*image.visible_rect, content::Rect{state.clip->x0, state.clip->y0,
                                                                          state.clip->x1, state.clip->y1});
    }
    if (state.clipped_away) image.visible_rect.reset();
    out.push_back(std::move(image));
  };
  content::Matrix& ctm = state.ctm;

  const ByteSpan content_bytes(*data);
  content::ContentTokenizer tokenizer(content_bytes);
  while (auto op = tokenizer.next()) {
    const std::string_view name = op->op;
    const auto& a = op->operands;
    auto num = [&](std::size_t i) { return a[i].as_number().value_or(0.0); };
    if (name == "q") {
      if (saved.size() < kMaxSavedStates)
        saved.push_back(state);
      else
        ++unsaved_depth;
    } else if (name == "Q") {
      if (unsaved_depth > 0) {
        --unsaved_depth;
      } else if (!saved.empty()) {
        state = saved.back();
        saved.pop_back();
      }
    } else if (name == "cm") {
      if (auto m = content::operands_to_matrix(op->operands)) ctm = multiply(*m, ctm);
    } else if (name == "re" && a.size() == 4) {
      add_point(num(0), num(1));
      add_point(num(0) + num(2), num(1) + num(3));
      add_point(num(0) + num(2), num(1));
      add_point(num(0), num(1) + num(3));
    } else if ((name == "m" || name == "l") && a.size() == 2) {
      add_point(num(0), num(1));
    } else if (name == "c" && a.size() == 6) {
      for (std::size_t i = 0; i < 6; i += 2) add_point(num(i), num(i + 1));
    } else if ((name == "v" || name == "y") && a.size() == 4) {
      for (std::size_t i = 0; i < 4; i += 2) add_point(num(i), num(i + 1));
    } else if (name == "W" || name == "W*") {
      clip_pending = true;
    } else if (name == "n" || name == "f" || name == "F" || name == "f*" || name == "S" || name == "s" ||
               name == "B" || name == "B*" || name == "b" || name == "b*") {
      if (clip_pending) {
        // The clip is kept as a box: the bounding box of its path.
        if (!path) {
          state.clipped_away = true;
        } else if (!state.clip) {
          state.clip = path;
        } else {
          auto both = intersect(*state.clip, content::Rect{path->x0, path->y0, path->x1, path->y1});
          if (both)
            state.clip = both;
          else
            state.clipped_away = true;
        }
      }
      path.reset();
      clip_pending = false;
    } else if (name == "BI" && op->inline_image) {
      PlacedImage image;
      place(std::move(image), kUnitSquare);
    } else if (name == "Do" && op->operands.size() == 1 && xobjects) {
      const auto resource = op->operands[0].as_name();
      if (!resource) continue;
      const cos::Object* entry = xobjects->find(*resource);
      if (!entry) continue;
      const cos::SharedObject target = cos::resolve_reference(document, *entry);
      if (!target || !target->is_stream()) continue;
      const cos::Dictionary& xdict = target->stream().dict;
      const auto subtype = xdict.find_name("Subtype");
      PlacedImage image;
      image.resource_name = std::string(*resource);
      image.object = entry->as_reference();
      if (subtype == "Image") {
        image.kind = PlacedImageKind::Raster;
        const auto w = xdict.find_number("Width");
        const auto h = xdict.find_number("Height");
        image.pixel_width = w ? static_cast<float>(*w) : 0.0f;
        image.pixel_height = h ? static_cast<float>(*h) : 0.0f;
        place(std::move(image), kUnitSquare);
      } else if (subtype == "Form") {
        image.kind = PlacedImageKind::FormArtwork;
        const auto bbox = page_tree::read_rect(document, xdict.find("BBox"));
        if (!bbox) continue;
        content::Matrix form;
        if (const cos::Array* m = xdict.find_array("Matrix")) {
          if (auto parsed = content::operands_to_matrix(*m)) form = *parsed;
        }
        const content::Matrix outer = ctm;
        ctm = multiply(form, ctm);
        place(std::move(image), *bbox);
        out.back().matrix = outer;
        ctm = outer;
      }
    }
  }
  return out;
}

Expected<OpPoint, std::string> view_delta_to_pdf(const std::array<float, 4>& crop_box,
                                                 float view_width, float view_height, int rotation,
                                                 OpPoint view_delta) {
  if (!std::isfinite(view_delta.x) || !std::isfinite(view_delta.y))
    return make_unexpected(std::string(kMoveNotFinite));
  const double vw = std::max<double>(view_width, 0.001);
  const double vh = std::max<double>(view_height, 0.001);
  const double w = crop_box[2] - crop_box[0];
  const double h = crop_box[3] - crop_box[1];
  const double fx = view_delta.x / vw, fy = view_delta.y / vh;
  // View y runs down the displayed page; PDF y runs up the unrotated page.
  OpPoint out;
  switch (rotation) {
    case 90: out = {fy * w, fx * h}; break;
    case 180: out = {-fx * w, fy * h}; break;
    case 270: out = {-fy * w, -fx * h}; break;
    default: out = {fx * w, -fy * h}; break;
  }
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return make_unexpected(std::string(kMoveNotFinite));
  return out;
}

std::optional<WidgetTextStyle> parse_default_appearance(ByteSpan appearance) {
  std::optional<WidgetTextStyle> style;
  OpColour colour;
  content::ContentTokenizer tokenizer(appearance);
  auto number = [](const cos::Object& o) { return o.as_number().value_or(0.0); };
  while (auto op = tokenizer.next()) {
    const auto& a = op->operands;
    if (op->op == "Tf" && a.size() == 2 && a[0].as_name()) {
      style.emplace();
      style->font = std::string(*a[0].as_name());
      style->size = std::max(0.0, number(a[1]));
    } else if (op->op == "g" && a.size() == 1) {
      colour = {number(a[0]), number(a[0]), number(a[0])};
    } else if (op->op == "rg" && a.size() == 3) {
      colour = {number(a[0]), number(a[1]), number(a[2])};
    } else if (op->op == "k" && a.size() == 4) {
      const double k = number(a[3]);
      colour = {(1 - number(a[0])) * (1 - k), (1 - number(a[1])) * (1 - k), (1 - number(a[2])) * (1 - k)};
    }
  }
  if (style) {
    auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    style->colour = {clamp(colour.red), clamp(colour.green), clamp(colour.blue)};
    if (!std::isfinite(style->size)) style->size = 0;
  }
  return style;
}

// ---- Session ----

std::vector<PlacedImage> Session::page_images(PageIndex page) const {
  if (!document_) return {};
  auto guarded = run_guarded([&] { return read_page_images(*document_, page); });
  if (!guarded.ok()) return {};
  return std::move(guarded.value());
}

Expected<ImageFile, EngineError> Session::image_file(PageIndex page, std::uint64_t n) const {
  if (!may_copy()) return make_unexpected(EngineError::not_permitted(kCopyPhrase));
  if (!document_) return make_unexpected(EngineError::message(std::string(kDocumentUnreadable)));
  const std::vector<PlacedImage> images = page_images(page);
  if (n >= images.size()) {
    return make_unexpected(EngineError::message("page " + std::to_string(page + 1) + " has no image " +
                                                std::to_string(n + 1)));
  }
  const PlacedImage& image = images[n];
  if (image.kind == PlacedImageKind::FormArtwork)
    return make_unexpected(EngineError::message(std::string(kFormNotBitmap)));
  if (!image.object) return make_unexpected(EngineError::message(std::string(kImageWithoutObject)));
  const cos::SharedObject loaded =
      cos::load_object_or_null(*document_, image.object->number, image.object->generation);
  if (!loaded || !loaded->is_stream())
    return make_unexpected(EngineError::message(std::string(kImageWithoutObject)));
  const cos::Stream& stream = loaded->stream();
  const cos::FilterChainSpecs chain = cos::stream_filter_chain(stream);
  auto exported = run_guarded([&]() -> Expected<ImageFile, std::string> {
    const cos::Dictionary& d = stream.dict;
    // A JPEG is handed out as the file it is.
    if (chain.size() == 1 && chain[0].kind == cos::FilterKind::Dct) {
      const ByteSpan raw = stream.raw_bytes();
      return ImageFile{"jpg", ByteVector(raw.begin(), raw.end())};
    }
    const auto cs = d.find_name("ColorSpace");
    const auto bits = d.find_integer("BitsPerComponent");
    const auto w = d.find_integer("Width");
    const auto h = d.find_integer("Height");
    const bool plain = !d.contains("SMask") && !d.contains("Mask") && !d.contains("Decode") &&
                       bits == 8 && w && h && *w > 0 && *h > 0 && *w <= 65535 && *h <= 65535 &&
                       (cs == "DeviceGray" || cs == "DeviceRGB");
    if (!plain) {
      if (!page_services_) return make_unexpected(no_editing("saving this kind of image"));
      return page_services_->export_image(*document_, *image.object);
    }
    const std::uint64_t channels = cs == "DeviceRGB" ? 3 : 1;
    const std::uint64_t pixels = static_cast<std::uint64_t>(*w) * static_cast<std::uint64_t>(*h);
    auto samples = cos::decode_stream_data(stream, pixels * channels);
    if (!samples) return make_unexpected(samples.error().message());
    if (samples->size() < pixels * channels)
      return make_unexpected(std::string("the image's samples don't match its size"));
    ByteVector rgba(pixels * 4);
    for (std::uint64_t i = 0; i < pixels; ++i) {
      for (std::uint64_t c = 0; c < 3; ++c)
        rgba[i * 4 + c] = (*samples)[i * channels + (channels == 3 ? c : 0)];
      rgba[i * 4 + 3] = 255;
    }
    auto png = encode_png(rgba, static_cast<std::uint32_t>(*w), static_cast<std::uint32_t>(*h));
    if (!png) return make_unexpected(png.error().text());
    return ImageFile{"png", std::move(*png)};
  });
  if (!exported.ok()) return make_unexpected(EngineError::message(exported.message()));
  if (!exported.value()) return make_unexpected(EngineError::message(exported.value().error()));
  return std::move(*exported.value());
}

std::optional<std::uint64_t> Session::image_at_point(PageIndex page, OpPoint point) const {
  const std::vector<PlacedImage> images = page_images(page);
  for (std::size_t i = images.size(); i-- > 0;) {
    const auto& r = images[i].visible_rect;
    if (r && point.x >= r->x0 && point.x <= r->x1 && point.y >= r->y0 && point.y <= r->y1) return i;
  }
  return std::nullopt;
}

Expected<std::vector<ContentItem>, std::string> Session::check_ungroup(PageIndex page) const {
  if (!document_) return make_unexpected(std::string(kDocumentUnreadable));
  std::vector<ContentItem> items;
  for (const PlacedImage& image : page_images(page)) {
    ContentItem item;
    item.index = items.size();
    item.kind = image.kind == PlacedImageKind::Raster ? ContentItemKind::Image : ContentItemKind::Form;
    item.identifier = image.resource_name;
    if (!image.resource_name.empty()) item.name = image.resource_name;
    item.rect = image.rect;
    items.push_back(std::move(item));
  }
  if (page_services_) {
    auto text = page_services_->text_items(*document_, page);
    if (!text) return make_unexpected(text.error());
    for (ContentItem& item : *text) {
      item.index = items.size();
      items.push_back(std::move(item));
    }
  }
  if (items.size() > kMaxSelectableObjects) return make_unexpected(std::string(kTooManyObjects));
  return items;
}

Expected<ObjectsCopy, EngineError> Session::copy_objects(PageIndex page,
                                                         std::span<const SelectedObject> objects) const {
  if (!may_copy()) return make_unexpected(EngineError::not_permitted(kCopyPhrase));
  if (!document_) return make_unexpected(EngineError::message(std::string(kDocumentUnreadable)));
  if (!page_services_) return make_unexpected(EngineError::message(no_editing("copying objects")));
  auto copied = page_services_->copy_objects(*document_, page, objects);
  if (!copied) return make_unexpected(copied.error());
  return ObjectsCopy{std::move(*copied), objects.size(), id_, page};
}

Expected<OpPoint, std::string> Session::view_delta_to_pdf(PageIndex page, OpPoint view_delta) const {
  if (page >= pages_.size()) return make_unexpected(std::string(kPageGone));
  const render::PageInfo& info = pages_[page];
  return engine::view_delta_to_pdf(info.crop_box, info.width, info.height, info.rotation, view_delta);
}

Expected<RichTextCopy, EngineError> Session::copy_html(PageIndex page, const render::PageText& text,
                                                       std::uint64_t first, std::uint64_t last) const {
  if (!may_copy()) return make_unexpected(EngineError::not_permitted(kCopyPhrase));
  if (!document_) return make_unexpected(EngineError::message(std::string(kDocumentUnreadable)));
  if (!page_services_)
    return make_unexpected(EngineError::message(no_editing("copying text with its formatting")));
  return page_services_->copy_rich_text(*document_, page, text, first, last);
}

std::optional<WidgetTextStyle> Session::widget_text_style(std::string_view field_name,
                                                          std::size_t widget) const {
  if (!document_) return std::nullopt;
  auto field = std::find_if(fields_.begin(), fields_.end(),
                            [&](const FormFieldRecord& f) { return f.full_name == field_name; });
  if (field == fields_.end()) return std::nullopt;
  auto guarded = run_guarded([&]() -> std::optional<WidgetTextStyle> {
    const cos::SharedObject object =
        cos::load_object_or_null(*document_, field->id.number, field->id.generation);
    const cos::Dictionary* field_dict = object ? object->any_dictionary() : nullptr;
    if (!field_dict) return std::nullopt;
    // The widgets are the field's kids without a name of their own, or the
    // field itself when it has none.
    std::optional<cos::Dictionary> widget_dict;
    std::size_t seen = 0;
    if (const cos::Array* kids = field_dict->find_array("Kids")) {
      for (const cos::Object& kid : *kids) {
        auto k = cos::resolve_dictionary(*document_, kid);
        if (!k || k->contains("T")) continue;
        if (seen++ == widget) {
          widget_dict = std::move(k);
          break;
        }
      }
    } else if (widget == 0) {
      widget_dict = *field_dict;
    }
    if (!widget_dict) return std::nullopt;
    // The default appearance is inherited from the field's ancestors, then
    // from the form.
    const cos::PdfString* da = widget_dict->find_string("DA");
    std::optional<cos::Dictionary> node = *field_dict;
    for (int depth = 0; !da && node && depth < 64; ++depth) {
      da = node->find_string("DA");
      if (da) break;
      const cos::Object* parent = node->find("Parent");
      node = parent ? cos::resolve_dictionary(*document_, *parent) : std::nullopt;
    }
    std::optional<cos::Dictionary> form;
    if (!da) {
      const auto root = document_->root_id();
      const cos::SharedObject catalog =
          root ? cos::load_object_or_null(*document_, root->number, root->generation) : nullptr;
      const cos::Dictionary* c = catalog ? catalog->any_dictionary() : nullptr;
      const cos::Object* acro = c ? c->find("AcroForm") : nullptr;
      form = acro ? cos::resolve_dictionary(*document_, *acro) : std::nullopt;
      if (form) da = form->find_string("DA");
    }
    if (!da) return std::nullopt;
    return parse_default_appearance(da->span());
  });
  if (!guarded.ok()) return std::nullopt;
  return guarded.value();
}

Expected<ParagraphDraftBox, std::string> Session::measure_paragraph_draft(PageIndex page,
                                                                          std::uint64_t region,
                                                                          std::string_view draft,
                                                                          const ParagraphEdit& edit) const {
  if (!document_) return make_unexpected(std::string(kDocumentUnreadable));
  if (!page_services_) return make_unexpected(no_editing("measuring a paragraph draft"));
  auto guarded = run_guarded([&] {
    cos::Document copy = document_->clone();
    return page_services_->measure_paragraph_draft(copy, page, region, draft, edit);
  });
  if (!guarded.ok()) return make_unexpected(guarded.message());
  return std::move(guarded.value());
}

template <class Edit>
Expected<render::RenderSource, std::string> Session::preview_source(Edit&& edit) const {
  if (!document_) return make_unexpected(std::string(kDocumentUnreadable));
  auto guarded = run_guarded([&]() -> Expected<render::RenderSource, std::string> {
    cos::Document copy = document_->clone();
    if (auto edited = edit(copy); !edited) return make_unexpected(edited.error());
    auto written = cos::save_document(copy, cos::SaveOptions{});
    if (!written) return make_unexpected(written.error().message());
    return render::RenderSource{std::make_shared<const ByteVector>(std::move(*written)),
                                render_options_};
  });
  if (!guarded.ok()) return make_unexpected(guarded.message());
  return std::move(guarded.value());
}

Expected<render::RenderSource, std::string> Session::source_without_paragraph(PageIndex page,
                                                                              std::uint64_t region) const {
  if (document_ && !page_services_) return make_unexpected(no_editing("this preview"));
  return preview_source([&](cos::Document& copy) { return page_services_->remove_paragraph(copy, page, region); });
}

Expected<render::RenderSource, std::string> Session::source_without_added_item(PageIndex page,
                                                                               std::uint64_t index) const {
  if (document_ && !page_services_) return make_unexpected(no_editing("this preview"));
  return preview_source([&](cos::Document& copy) { return page_services_->remove_added_item(copy, page, index); });
}

Expected<render::RenderSource, std::string> Session::render_source_without_added_text(
    PageIndex page, std::uint64_t index) const {
  if (document_ && !page_services_) return make_unexpected(no_editing("this preview"));
  if (document_ && page_services_->added_item_is_text(*document_, page, index) != true)
    return make_unexpected(std::string(kAddedItemNotText));
  return source_without_added_item(page, index);
}

Expected<render::RenderSource, std::string> Session::source_without_content_item(PageIndex page,
                                                                                 std::uint64_t item) const {
  if (document_ && !page_services_) return make_unexpected(no_editing("this preview"));
  return preview_source([&](cos::Document& copy) { return page_services_->remove_content_item(copy, page, item); });
}

Expected<render::RenderSource, std::string> Session::source_with_only_content_item(
    PageIndex page, std::uint64_t item) const {
  if (document_ && !page_services_) return make_unexpected(no_editing("this preview"));
  return preview_source(
      [&](cos::Document& copy) { return page_services_->keep_only_content_item(copy, page, item); });
}

Expected<render::RenderSource, std::string> Session::render_source_without_comment(
    PageIndex page, std::span<const cos::ObjectId> comments) const {
  return preview_source([&](cos::Document& copy) -> Expected<void, std::string> {
    auto found = nth_page(copy, page);
    if (!found) return make_unexpected(std::string(kPageGone));
    const cos::SharedObject page_object =
        cos::load_object_or_null(copy, found->id.number, found->id.generation);
    if (!page_object || !page_object->any_dictionary()) return make_unexpected(std::string(kPageGone));
    cos::Object changed = *page_object;
    cos::Dictionary* dict = changed.any_dictionary();
    const cos::Object* annots = dict->find("Annots");
    const cos::SharedObject list = annots ? cos::resolve_reference(copy, *annots) : nullptr;
    if (!list || !list->is_array()) return make_unexpected(std::string("the comment no longer exists"));
    cos::Array kept;
    for (const cos::Object& a : list->array()) {
      const auto ref = a.as_reference();
      if (ref && std::find(comments.begin(), comments.end(), *ref) != comments.end()) continue;
      kept.push_back(a);
    }
    if (kept.size() == list->array().size())
      return make_unexpected(std::string("the comment no longer exists"));
    dict->set("Annots", cos::Object(std::move(kept)));
    if (auto stored = update_object(copy, found->id.number, found->id.generation, std::move(changed)); !stored)
      return make_unexpected(stored.error().message());
    return {};
  });
}

}  // namespace pdfdrell::engine
