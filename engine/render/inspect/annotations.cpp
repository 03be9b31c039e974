#include "engine/render/inspect/annotations.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_set>

#include "engine/render/inspect/link_target.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/reply_threads.h"
#include "engine/render/inspect/report.h"

namespace pdfdrell::render {
namespace {

struct WorkItem {
  std::uint64_t page;
  std::uint64_t index;
  const cos::Object* element;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool skipped_subtype(std::string_view s) {
  return s == "3D" || s == "Popup" || s == "Movie" || s == "Widget" || s == "Screen" || s == "TrapNet" ||
         s == "RichMedia" || s == "Watermark" || s == "PrinterMark";
}

// The key of a float in a total order: every value, NaN included, has its place.
std::int32_t total_order_key(float f) {
  std::int32_t bits = std::bit_cast<std::int32_t>(f);
  bits ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
  return bits;
}

std::uint64_t text_bytes(const ObjectSource& source, const cos::Dictionary& annotation) {
  std::uint64_t sum = 0;
  for (std::string_view key : {"T", "Contents", "M", "NM", "State", "DA"}) {
    const cos::Object* value = resolved_entry(source, annotation, key);
    if (!value) continue;
    if (auto name = value->as_name()) {
      sum = saturating_add(sum, name->size());
    } else if (const cos::PdfString* string = value->as_string()) {
      sum = saturating_add(sum, string->bytes.size());
    }
  }
  return sum;
}

std::uint64_t record_size(const CommentRecord& r) {
  std::uint64_t size = sizeof(CommentRecord);
  size = saturating_add(size, r.subtype.size());
  for (const auto* text : {&r.author, &r.contents, &r.modified, &r.name, &r.in_reply_to_name, &r.state, &r.intent}) {
    if (*text) size = saturating_add(size, (*text)->size());
  }
  size = saturating_add(size, 32 * static_cast<std::uint64_t>(r.quads.size()));
  size = saturating_add(size, 8 * static_cast<std::uint64_t>(r.points.size()));
  return size;
}

class AnnotationPass {
 public:
  AnnotationPass(const InspectContext& context, DocumentReport& report, std::uint64_t& budget)
      : context_(context), source_(context.source), report_(report), budget_(budget) {}

  void run() {
    collect();
    for (const WorkItem& item : work_) read(item);
    std::stable_sort(report_.annotations.begin(), report_.annotations.end(),
                     [](const CommentRecord& a, const CommentRecord& b) {
                       if (a.page != b.page) return a.page < b.page;
                       return total_order_key(a.rect[3]) > total_order_key(b.rect[3]);
                     });
    link_annotation_replies(report_.annotations);
    apply_caret_replacements(report_.annotations);
  }

 private:
  void collect() {
    std::vector<std::pair<std::uint64_t, ObjectId>> pages;
    pages.reserve(context_.page_map.size());
    for (const auto& [id, index] : context_.page_map) pages.emplace_back(index, id);
    std::sort(pages.begin(), pages.end());
    std::unordered_set<ObjectId> seen_arrays;
    for (const auto& [page, id] : pages) {
      auto dictionary = source_.get_dictionary(id);
      if (!dictionary) continue;
      const cos::Object* annots = (*dictionary)->find("Annots");
      if (!annots) continue;
      auto target = source_.dereference(*annots);
      if (target && target->id && !seen_arrays.insert(*target->id).second) continue;
      const cos::Array* array = (target ? *target->object : *annots).as_array();
      if (!array) continue;
      for (std::size_t k = 0; k < array->size(); ++k) {
        const cos::Object& element = (*array)[k];
        auto annotation = source_.dereference(element);
        if (annotation && annotation->id) {
          if (!annotation_map_.try_emplace(*annotation->id, RecordKey{page, k}).second) continue;
        }
        work_.push_back({page, k, &element});
      }
    }
  }

  void read(const WorkItem& item) {
    auto target = source_.dereference(*item.element);
    const cos::Object& object = target ? *target->object : *item.element;
    const cos::Dictionary* annotation = object.any_dictionary();
    if (!annotation) return;
    if (const cos::Object* type = annotation->find("Type")) {
      auto resolved = source_.dereference(*type);
      const bool passes = resolved ? (resolved->object->is_null() || resolved->object->is_name("Annot"))
                                   : type->is_reference();
      if (!passes) return;
    }
    auto subtype = read_name(source_, *annotation, "Subtype");
    if (!subtype || skipped_subtype(*subtype)) return;
    const std::optional<ObjectId> own_id = target ? target->id : std::nullopt;
    if (*subtype == "Link") {
      read_link(item, *annotation);
      return;
    }
    if (*subtype == "FileAttachment") read_attachment_entry(item, *annotation);
    if (!limit_reached_) read_record(item, *annotation, own_id);
  }

  void read_record(const WorkItem& item, const cos::Dictionary& annotation, std::optional<ObjectId> own_id) {
    const std::uint64_t texts = text_bytes(source_, annotation);
    if (saturating_add(total_, texts) > kAnnotationLimit) {
      limit_reached_ = true;
      return;
    }
    CommentRecord record = read_comment_record(context_, annotation, item.page, item.index, own_id, annotation_map_);
    total_ = saturating_add(total_, std::max(record_size(record), texts));
    if (total_ > kAnnotationLimit) {
      limit_reached_ = true;
      return;
    }
    report_.annotations.push_back(std::move(record));
  }

  void read_link(const WorkItem& item, const cos::Dictionary& link) {
    const cos::Object* action_entry = resolved_entry(source_, link, "A");
    const cos::Dictionary* action = action_entry ? action_entry->any_dictionary() : nullptr;
    if (action && read_name(source_, *action, "S") == "JavaScript") {
      report_.has_javascript = true;
    }
    const cos::Object* rect_entry = resolved_entry(source_, link, "Rect");
    if (!rect_entry) return;
    const Rect rect = rect_of(*rect_entry);

    std::optional<ActionSummary> target;
    if (const cos::Object* dest = link.find("Dest")) {
      auto destination = resolve_destination(context_, *dest, 0);
      if (!destination) return;
      target = ActionGoTo{std::move(*destination)};
    } else {
      if (!action) return;
      target = summarize_action(context_, *action, budget_);
      if (!target) return;
    }
    if (ActionUri* uri = std::get_if<ActionUri>(&*target)) {
      if (auto address = resolve_link_uri(report_.base_uri, uri->uri)) {
        const std::uint64_t growth = address->size() > uri->uri.size() ? address->size() - uri->uri.size() : 0;
        if (budget_ >= growth) {
          budget_ -= growth;
          uri->uri = std::move(*address);
        }
      }
    }
    LinkRecord record{{}, std::move(*target), item.page, item.index, rect};
    read_link_quads(link, record);
    report_.links.push_back(std::move(record));
  }

  void read_link_quads(const cos::Dictionary& link, LinkRecord& record) {
    if (budget_ < 32) return;
    const cos::Object* raw = link.find("QuadPoints");
    if (!raw) return;
    const std::optional<ObjectId> raw_id = raw->as_reference();
    if (raw_id && oversized_.contains(*raw_id)) return;
    const cos::Array* array = resolve_or_self(source_, *raw).as_array();
    if (!array || array->size() > kMaxLinkQuadNumbers) return;
    std::vector<std::optional<float>> numbers;
    numbers.reserve(array->size());
    for (const cos::Object& element : *array) numbers.push_back(number_of(resolve_or_self(source_, element)));
    std::vector<Quad> quads = link_quads(numbers, record.rect);
    const std::uint64_t cost = 32 * static_cast<std::uint64_t>(quads.size());
    if (cost > budget_) {
      if (raw_id) oversized_.insert(*raw_id);
      return;
    }
    budget_ -= cost;
    record.quads = std::move(quads);
  }

  void read_attachment_entry(const WorkItem& item, const cos::Dictionary& annotation) {
    const cos::Object* fs = annotation.find("FS");
    if (!fs) return;
    AttachmentRecord record;
    record.location = AnnotationLocation{item.page, item.index};
    std::optional<std::string> name;
    if (const cos::Dictionary* specification = resolve_or_self(source_, *fs).any_dictionary()) {
      record.size = embedded_file_size(context_, *specification);
      name = text_of(read_budgeted_text(source_, *specification, "UF", budget_));
      if (!name) name = text_of(read_budgeted_text(source_, *specification, "F", budget_));
      if (!name) name = contents_name(annotation);
      record.description = text_of(read_budgeted_text(source_, *specification, "Desc", budget_));
      record.has_description = specification->contains("Desc");
    } else {
      name = contents_name(annotation);
    }
    record.name = std::move(*name);
    report_.attachments.push_back(std::move(record));
  }

  std::string contents_name(const cos::Dictionary& annotation) {
    auto text = text_of(read_budgeted_text(source_, annotation, "Contents", budget_));
    return text ? std::move(*text) : std::string("attachment");
  }

  const InspectContext& context_;
  const ObjectSource& source_;
  DocumentReport& report_;
  std::uint64_t& budget_;
  std::vector<WorkItem> work_;
  AnnotationMap annotation_map_;
  std::unordered_set<ObjectId> oversized_;
  std::uint64_t total_ = 0;
  bool limit_reached_ = false;
};

}  // namespace

void inspect_annotations(const InspectContext& context, DocumentReport& report, std::uint64_t& budget) {
  AnnotationPass(context, report, budget).run();
}

}  // namespace pdfdrell::render
