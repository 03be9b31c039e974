#include "engine/render/inspect/page_labels.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/cos/page_labels.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

constexpr int kMaxDepth = 32;
constexpr std::uint64_t kEntryBudget = 200000;
constexpr std::size_t kMaxRawPrefix = 2050;
constexpr std::size_t kMaxPrefix = 1024;
constexpr std::uint64_t kMaxPrefixTotal = 4194304;
constexpr std::size_t kMaxLabel = 1024;
constexpr std::uint64_t kMaxLabelTotal = 4194304;

constexpr const char* kMissingOrCyclic = "a number tree reference is missing or cyclic";
constexpr const char* kTooMany = "the number tree has too many entries";
constexpr const char* kTooDeep = "the number tree is too deep";

struct Failure {
  std::string text;
};

struct LabelRange {
  std::string prefix;
  std::int64_t start = 1;
  std::optional<std::string> style;
};

class PageLabelStep {
 public:
  explicit PageLabelStep(const InspectContext& context) : source_(context.source) {}

  // The (page, label) pairs, or the failure.
  std::optional<Failure> run(const cos::Dictionary& root, std::size_t pages,
                             std::vector<std::pair<std::size_t, std::string>>& kept) {
    std::map<std::int64_t, const cos::Dictionary*> tree;
    if (auto failure = walk(root, tree)) return failure;
    std::map<std::int64_t, LabelRange> ranges;
    std::uint64_t prefix_total = 0;
    for (const auto& [start, dictionary] : tree) {
      auto range = read_range(*dictionary, prefix_total);
      if (!range) return Failure{range.error()};
      ranges.emplace(start, std::move(*range));
    }
    std::uint64_t label_total = 0;
    for (std::size_t i = 0; i < pages; ++i) {
      auto it = ranges.upper_bound(static_cast<std::int64_t>(std::min<std::size_t>(i, INT64_MAX)));
      if (it == ranges.begin()) continue;
      --it;
      const LabelRange& range = it->second;
      std::string number;
      if (range.style && range.style->size() == 1 && std::string_view("DRrAa").find((*range.style)[0]) != std::string_view::npos) {
        const std::uint64_t n = static_cast<std::uint64_t>(i - static_cast<std::uint64_t>(it->first)) +
                                static_cast<std::uint64_t>(range.start);
        const std::uint64_t budget = kMaxLabel - range.prefix.size();
        std::optional<std::string> text;
        switch ((*range.style)[0]) {
          case 'D': text = std::to_string(n); break;
          case 'R':
          case 'r': text = cos::roman_numeral(n, budget); break;
          default: text = cos::letter_numeral(n, budget); break;
        }
        if (!text || text->size() > budget) {
          const std::string warning = "labels from page " + std::to_string(it->first + 1) + " exceed " +
                                      std::to_string(kMaxLabel) +
                                      " UTF-8 bytes; those pages show their physical page numbers";
          if (std::find(warnings_.begin(), warnings_.end(), warning) == warnings_.end()) warnings_.push_back(warning);
          continue;
        }
        if ((*range.style)[0] == 'R' || (*range.style)[0] == 'A') {
          for (char& c : *text) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
          }
        }
        number = std::move(*text);
      }
      std::string label = range.prefix + number;
      if (label.empty()) continue;
      label_total += label.size();
      if (label_total > kMaxLabelTotal) return Failure{"custom labels exceed 4 MiB in total"};
      kept.emplace_back(i, std::move(label));
    }
    return std::nullopt;
  }

  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  // An entry, dereferenced; the failure when it cannot be.
  Expected<const cos::Object*, Failure> entry(const cos::Object& value) {
    auto target = source_.dereference(value);
    if (!target) return make_unexpected(Failure{kMissingOrCyclic});
    return target->object;
  }

  std::optional<Failure> walk(const cos::Dictionary& root, std::map<std::int64_t, const cos::Dictionary*>& tree) {
    std::vector<std::pair<const cos::Dictionary*, int>> stack{{&root, 0}};
    std::unordered_set<const cos::Dictionary*> visited;
    std::uint64_t budget = kEntryBudget;
    while (!stack.empty()) {
      const auto [node, depth] = stack.back();
      stack.pop_back();
      if (depth > kMaxDepth) return Failure{kTooDeep};
      if (!visited.insert(node).second) return Failure{"the number tree repeats a node or contains a cycle"};
      charge(budget, 1);
      if (const cos::Object* nums_entry = node->find("Nums")) {
        auto nums = entry(*nums_entry);
        if (!nums) return nums.error();
        if (const cos::Array* array = (*nums)->as_array()) {
          const std::uint64_t pairs = (array->size() + 1) / 2;
          if (budget < pairs) return Failure{kTooMany};
          for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
            auto key = entry((*array)[i]);
            if (!key) return key.error();
            auto value = entry((*array)[i + 1]);
            if (!value) return value.error();
            auto start = (*key)->as_integer();
            const cos::Dictionary* dictionary = (*value)->any_dictionary();
            if (!start || !dictionary || *start < 0) continue;
            auto [it, inserted] = tree.try_emplace(*start, dictionary);
            if (!inserted) {
              it->second = dictionary;
              warnings_.push_back("a range starts on page " + std::to_string(*start + 1) +
                                  " twice; the later one is used");
            }
          }
          budget -= pairs;
        }
      }
      if (const cos::Object* kids_entry = node->find("Kids")) {
        auto kids = entry(*kids_entry);
        if (!kids) return kids.error();
        if (const cos::Array* array = (*kids)->as_array()) {
          const std::uint64_t m = array->size();
          if (budget < m) return Failure{kTooMany};
          budget -= m;
          const std::uint64_t room = stack.size() < kEntryBudget ? kEntryBudget - stack.size() : 0;
          if (m > room) return Failure{"the number tree has too many pending nodes"};
          if (depth == kMaxDepth && m != 0) return Failure{kTooDeep};
          for (const cos::Object& kid : *array) {
            auto child = entry(kid);
            if (!child) return child.error();
            if (const cos::Dictionary* d = (*child)->any_dictionary()) stack.emplace_back(d, depth + 1);
          }
        }
      }
    }
    return std::nullopt;
  }

  Expected<LabelRange, std::string> read_range(const cos::Dictionary& dictionary, std::uint64_t& prefix_total) {
    LabelRange range;
    if (const cos::Object* st = resolved_entry(source_, dictionary, "St")) {
      if (auto n = st->as_integer()) range.start = std::max<std::int64_t>(*n, 1);
    }
    if (const cos::Object* p = dictionary.find("P")) {
      auto target = source_.dereference(*p);
      if (target) {
        if (const cos::PdfString* s = target->object->as_string()) {
          if (s->bytes.size() > kMaxRawPrefix) return make_unexpected(std::string("a raw prefix exceeds 2050 bytes"));
          range.prefix = pdf_string_text(s->bytes);
        } else if (auto name = target->object->as_name()) {
          if (name->size() > kMaxRawPrefix) return make_unexpected(std::string("a raw prefix exceeds 2050 bytes"));
          range.prefix = lossy_utf8(*name);
        }
      }
    }
    if (range.prefix.size() > kMaxPrefix) {
      return make_unexpected(std::string("a decoded prefix exceeds 1024 UTF-8 bytes"));
    }
    prefix_total += range.prefix.size();
    if (prefix_total > kMaxPrefixTotal) return make_unexpected(std::string("decoded prefixes exceed 4 MiB in total"));
    if (const cos::Object* s = resolved_entry(source_, dictionary, "S")) {
      if (auto name = s->as_name()) range.style = std::string(*name);
    }
    return range;
  }

  const ObjectSource& source_;
  std::vector<std::string> warnings_;
};

}  // namespace

void apply_page_labels(const InspectContext& context, const cos::Dictionary& catalog,
                       std::vector<std::string>& labels, std::vector<std::string>& notes) {
  const cos::Object* entry = catalog.find("PageLabels");
  if (!entry) return;
  const auto fail = [&](const std::string& text) {
    notes.push_back("Page labels were skipped: " + text + "; using physical page numbers.");
  };
  auto target = context.source.dereference(*entry);
  if (!target) return fail(kMissingOrCyclic);
  const cos::Dictionary* root = target->object->any_dictionary();
  if (!root) return;
  PageLabelStep step(context);
  std::vector<std::pair<std::size_t, std::string>> kept;
  if (auto failure = step.run(*root, labels.size(), kept)) return fail(failure->text);
  for (auto& [page, label] : kept) labels[page] = std::move(label);
  for (const std::string& warning : step.warnings()) notes.push_back("Page labels: " + warning + ".");
}

}  // namespace pdfdrell::render
