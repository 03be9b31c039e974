#include "engine/render/inspect/comment_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

std::optional<Quad> QuadIterator::next_quad() {
  while (position_ + 8 <= values_.size()) {
    const std::size_t start = position_;
    position_ += 8;
    Quad quad;
    bool usable = true;
    for (std::size_t i = 0; i < 8 && usable; ++i) {
      const auto& value = values_[start + i];
      if (!value || !std::isfinite(*value)) {
        usable = false;
      } else {
        quad[i] = static_cast<float>(*value);
        usable = std::isfinite(quad[i]);
      }
    }
    if (usable) return quad;
  }
  return std::nullopt;
}

namespace {

std::optional<double> plain_number(const cos::Object& object) {
  if (auto i = object.as_integer()) return static_cast<double>(static_cast<float>(*i));
  if (auto r = object.as_real()) return static_cast<double>(static_cast<float>(*r));
  return std::nullopt;
}

std::optional<Color> clamped_if_sane(std::array<double, 3> c) {
  for (double v : c) {
    if (!std::isfinite(v) || !(std::fabs(v) < 10000000.0)) return std::nullopt;
  }
  return Color{static_cast<float>(std::clamp(c[0], 0.0, 1.0)), static_cast<float>(std::clamp(c[1], 0.0, 1.0)),
               static_cast<float>(std::clamp(c[2], 0.0, 1.0))};
}

// Step 2 of the colour: the elements as written.
std::optional<std::array<double, 3>> written_colour(const cos::Array& c) {
  if (c.size() == 4) {
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
      if (c[i].is_reference()) return std::nullopt;
      v[i] = plain_number(c[i]).value_or(0.0);
    }
    return std::array<double, 3>{(1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]),
                                 (1 - v[2]) * (1 - v[3])};
  }
  std::vector<double> v;
  for (const cos::Object& element : c) {
    auto n = plain_number(element);
    if (!n) return std::nullopt;
    v.push_back(*n);
  }
  if (v.size() == 1) return std::array<double, 3>{v[0], v[0], v[0]};
  if (v.size() == 3) return std::array<double, 3>{v[0], v[1], v[2]};
  return std::nullopt;
}

std::optional<Color> read_colour(const ObjectSource& source, const cos::Dictionary& annotation,
                                 bool free_text) {
  const cos::Object* c = resolved_entry(source, annotation, "C");
  const cos::Array* array = c ? c->as_array() : nullptr;
  std::optional<Color> colour;
  if (array && array->size() == 3) {
    Color v;
    for (std::size_t i = 0; i < 3; ++i) {
      v[i] = number_of(resolve_or_self(source, (*array)[i])).value_or(0.0f);
    }
    colour = v;
  }
  if (free_text) return colour;
  if (array && !array->empty()) {
    if (auto written = written_colour(*array)) {
      if (auto sane = clamped_if_sane(*written)) colour = sane;
    }
  }
  return colour;
}

// A decimal number word of a /DA string; 0 when it does not parse.
float da_number(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  float value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return 0;
  return value;
}

std::optional<Color> da_colour(const ObjectSource& source, const cos::Dictionary& annotation) {
  auto da = read_text(source, annotation, "DA");
  if (!da) return std::nullopt;
  const std::vector<std::string_view> words = split_white_space(*da);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "rg") continue;
    if (i < 3) return std::nullopt;
    return Color{da_number(words[i - 3]), da_number(words[i - 2]), da_number(words[i - 1])};
  }
  return std::nullopt;
}

bool read_fill_rado(const ObjectSource& source, const cos::Dictionary& annotation,
                    const std::string& subtype) {
  const cos::Object* flag = resolved_entry(source, annotation, "PDFillRado");
  if (flag && flag->as_bool() == true) return true;
  if (subtype == "Ink") return read_text(source, annotation, "Subj") == "Signature";
  if (subtype == "Stamp") {
    auto name = read_name(source, annotation, "Name");
    if (!name) return false;
    if (*name == "PDDot" || *name == "PDLine" || *name == "PDCheck" || *name == "PDCross" ||
        *name == "PDTypedSignature") {
      return true;
    }
    if (*name == "PDCustomInitials" || *name == "PDCustomSignature") {
      return read_picture_flag(source, annotation);
    }
    return false;
  }
  if (subtype == "FreeText") return read_name(source, annotation, "IT") == "FreeTextTypeWriter";
  return false;
}

std::vector<Point> read_points(const ObjectSource& source, const cos::Dictionary& annotation,
                               const std::string& subtype) {
  std::vector<Point> points;
  if (subtype != "Line" && subtype != "PolyLine" && subtype != "Polygon") return points;
  const cos::Object* value = resolved_entry(source, annotation, subtype == "Line" ? "L" : "Vertices");
  const cos::Array* array = value ? value->as_array() : nullptr;
  if (!array) return points;
  points.reserve(array->size() / 2);
  for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
    points.push_back({number_of((*array)[i]).value_or(0.0f), number_of((*array)[i + 1]).value_or(0.0f)});
  }
  if (subtype == "Line" && points.size() != 2) points.clear();
  return points;
}

// The text box and leader points of a callout text box.
bool read_callout(const ObjectSource& source, const cos::Dictionary& annotation, const Rect& rect,
                  CommentRecord& record) {
  auto cl = read_number_array(source, annotation, "CL");
  if (!cl || (cl->size() != 4 && cl->size() != 6)) return false;
  if (!std::all_of(cl->begin(), cl->end(), [](float v) { return std::isfinite(v); })) return false;
  auto rd = read_number_array(source, annotation, "RD");
  if (!rd || rd->size() != 4) return false;
  if (!std::all_of(rd->begin(), rd->end(), [](float v) { return std::isfinite(v) && v >= 0; })) {
    return false;
  }
  const Rect box{rect[0] + (*rd)[0], rect[1] + (*rd)[1], rect[2] - (*rd)[2], rect[3] - (*rd)[3]};
  if (!(box[2] - box[0] >= 1) || !(box[3] - box[1] >= 1)) return false;
  record.text_box = box;
  record.points.clear();
  for (std::size_t i = 0; i + 2 < cl->size(); i += 2) record.points.push_back({(*cl)[i], (*cl)[i + 1]});
  return true;
}

std::optional<PopupInfo> read_popup(const ObjectSource& source, const cos::Dictionary& annotation,
                                    std::optional<ObjectId> own_id) {
  const cos::Object* value = annotation.find("Popup");
  if (!value) return std::nullopt;
  const cos::Dictionary* popup = resolve_or_self(source, *value).any_dictionary();
  if (!popup || read_name(source, *popup, "Subtype") != "Popup") return std::nullopt;
  if (const cos::Object* parent = popup->find("Parent")) {
    if (!parent->is_reference() || !own_id) return std::nullopt;
    auto target = source.dereference(*parent);
    if (!target || target->id != own_id) return std::nullopt;
  }
  const cos::Object* rect_value = resolved_entry(source, *popup, "Rect");
  const cos::Array* rect_array = rect_value ? rect_value->as_array() : nullptr;
  if (!rect_array) return std::nullopt;
  std::vector<float> numbers;
  for (const cos::Object& element : *rect_array) {
    if (auto n = number_of(resolve_or_self(source, element))) numbers.push_back(*n);
  }
  if (numbers.size() != 4 ||
      !std::all_of(numbers.begin(), numbers.end(), [](float v) { return std::isfinite(v); })) {
    return std::nullopt;
  }
  PopupInfo info;
  info.rect = {std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]),
               std::max(numbers[0], numbers[2]), std::max(numbers[1], numbers[3])};
  const cos::Object* open = resolved_entry(source, *popup, "Open");
  info.open = open && open->as_bool().value_or(false);
  return info;
}

std::string normalise_line_breaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// /F as an integer: an Integer, or a Real truncated toward zero (NaN as 0,
// saturating).
std::optional<std::int64_t> flags_value(const cos::Object* f, bool allow_real) {
  if (!f) return std::nullopt;
  if (auto i = f->as_integer()) return *i;
  if (!allow_real) return std::nullopt;
  auto r = f->as_real();
  if (!r) return std::nullopt;
  const double v = static_cast<float>(*r);
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

CommentRecord read_comment_record(const InspectContext& context, const cos::Dictionary& annotation,
                                  std::uint64_t page, std::uint64_t index,
                                  std::optional<ObjectId> own_id, const AnnotationMap& map) {
  const ObjectSource& source = context.source;
  CommentRecord record;
  record.page = page;
  record.index = index;
  record.subtype = read_name(source, annotation, "Subtype").value_or(std::string());
  const cos::Object* rect = resolved_entry(source, annotation, "Rect");
  record.rect = rect ? rect_of(*rect) : Rect{0, 0, 0, 0};

  const bool free_text = record.subtype == "FreeText";
  record.color = read_colour(source, annotation, free_text);
  if (free_text) {
    if (auto da = da_colour(source, annotation)) record.color = da;
  }

  if (const cos::Object* quads = resolved_entry(source, annotation, "QuadPoints")) {
    if (const cos::Array* array = quads->as_array()) {
      std::vector<std::optional<double>> values;
      values.reserve(array->size());
      for (const cos::Object& element : *array) {
        auto n = number_of(resolve_or_self(source, element));
        values.push_back(n ? std::optional<double>(*n) : std::nullopt);
      }
      QuadIterator quad_iterator(values);
      while (auto quad = quad_iterator.next_quad()) record.quads.push_back(*quad);
    }
  }

  if (const cos::Object* irt = annotation.find("IRT")) {
    auto target = source.dereference(*irt);
    const cos::Object& value = target ? *target->object : *irt;
    if (const cos::Dictionary* parent = value.any_dictionary()) {
      record.in_reply_to_name = read_text(source, *parent, "NM");
    }
    if (target && target->id) {
      if (auto it = map.find(*target->id); it != map.end()) record.in_reply_to = it->second;
    }
  }

  record.fill_rado = read_fill_rado(source, annotation, record.subtype);
  record.points = read_points(source, annotation, record.subtype);
  if (free_text) read_callout(source, annotation, record.rect, record);
  record.popup = read_popup(source, annotation, own_id);

  record.author = read_text(source, annotation, "T");
  if (auto contents = read_text(source, annotation, "Contents")) {
    record.contents = normalise_line_breaks(std::move(*contents));
  }
  if (auto modified = read_text(source, annotation, "M")) record.modified = format_pdf_date(*modified);
  record.name = read_text(source, annotation, "NM");
  record.group_member = read_name(source, annotation, "RT") == "Group";
  record.state = read_text(source, annotation, "State");
  if (!record.state) {
    auto model = read_text(source, annotation, "StateModel");
    if (model == "Marked") {
      record.state = "Unmarked";
    } else if (model == "Review") {
      record.state = "None";
    }
  }
  const cos::Object* flags = resolved_entry(source, annotation, "F");
  if (auto f = flags_value(flags, false)) record.locked = (*f & 0x80) != 0;
  record.intent = read_name(source, annotation, "IT");
  if (auto f = flags_value(flags, true)) {
    record.no_rotate = (*f & 16) != 0 && (static_cast<std::uint64_t>(*f) >> 32) == 0;
  }
  return record;
}

Rect annotation_view_rect(const CommentRecord& record, std::int16_t rotation) {
  if (!record.no_rotate) return record.rect;
  const double left = min_of(static_cast<double>(record.rect[0]), static_cast<double>(record.rect[2]));
  const double right = max_of(static_cast<double>(record.rect[0]), static_cast<double>(record.rect[2]));
  const double bottom = min_of(static_cast<double>(record.rect[1]), static_cast<double>(record.rect[3]));
  const double top = max_of(static_cast<double>(record.rect[1]), static_cast<double>(record.rect[3]));
  const double w = right - left;
  const double h = top - bottom;
  std::array<double, 4> r;
  switch (rotation) {
    case 90: r = {left, top, left + h, top + w}; break;
    case 180: r = {left - w, top, left, top + h}; break;
    case 270: r = {left - h, top - w, left, top}; break;
    default: r = {left, bottom, right, top}; break;
  }
  return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
          static_cast<float>(r[3])};
}

}  // namespace pdfdrell::render
