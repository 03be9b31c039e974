#include "engine/render/inspect/fonts.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

std::optional<std::string> substitution_text(int reason) {
  switch (reason) {
    case 1:
      return "names one of the standard 14 fonts, or a well-known alias of one, whose metrics are exact";
    case 2:
      return "not embedded and not a known family, but its name hints at one (Serif, Roman or Mono),"
             "                  so the nearest standard-14 face was chosen from that hint";
    case 3:
      return "this exact family is available, so no other family was chosen";
    case 5:
      return "no licensed face is available for the script this font declares, so nothing is drawn for it "
             "rather than the wrong glyphs";
    case 6:
      return "not embedded and not a known family, so the nearest standard-14 face was chosen by its descriptor "
             "flags";
    default:
      return std::nullopt;
  }
}

namespace {

const cos::Dictionary* dictionary_entry(const ObjectSource& source, const cos::Dictionary& d, std::string_view key) {
  const cos::Object* value = resolved_entry(source, d, key);
  return value ? value->any_dictionary() : nullptr;
}

FontRecord read_font(const InspectContext& context, const cos::Dictionary& font, FontFacts& facts) {
  const ObjectSource& source = context.source;
  FontRecord record;
  const cos::Object* base = font.find("BaseFont");
  auto base_name = base ? base->as_name() : std::nullopt;
  record.name = base_name ? lossy_utf8(*base_name) : std::string("(unnamed)");
  record.subtype = read_name(source, font, "Subtype").value_or(std::string());
  if (const cos::Object* encoding = font.find("Encoding")) {
    if (auto target = source.dereference(*encoding)) {
      if (target->object->is_stream()) {
        record.encoding = "Embedded CMap";
      } else if (target->object->is_dictionary()) {
        record.encoding = "Custom";
      } else if (auto name = target->object->as_name()) {
        record.encoding = lossy_utf8(*name);
      }
    }
  }
  const cos::Dictionary* descendant = nullptr;
  if (const cos::Object* descendants = resolved_entry(source, font, "DescendantFonts")) {
    if (const cos::Array* array = descendants->as_array(); array && !array->empty()) {
      descendant = resolve_or_self(source, array->front()).any_dictionary();
    }
  }
  const cos::Dictionary* descriptor = dictionary_entry(source, font, "FontDescriptor");
  if (!descriptor && descendant) descriptor = dictionary_entry(source, *descendant, "FontDescriptor");
  if (record.subtype == "Type3") {
    record.embedded = true;
  } else if (descriptor) {
    record.embedded = descriptor->contains("FontFile") || descriptor->contains("FontFile2") ||
                      descriptor->contains("FontFile3");
  }
  std::uint32_t flags = 0;
  if (descriptor) {
    if (const cos::Object* f = resolved_entry(source, *descriptor, "Flags")) {
      if (auto n = f->as_integer(); n && *n >= 0 && *n <= 4294967295) flags = static_cast<std::uint32_t>(*n);
    }
  }
  std::optional<std::string> ordering;
  if (descendant) {
    if (const cos::Dictionary* info = dictionary_entry(source, *descendant, "CIDSystemInfo")) {
      ordering = read_text(source, *info, "Ordering");
    }
  }
  const std::string& n = record.name;
  if (n.size() >= 8 && n[6] == '+' &&
      std::all_of(n.begin(), n.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
    record.subset = true;
    record.name.erase(0, 7);
  }
  facts = FontFacts{record.name, std::move(ordering), flags, record.embedded};
  return record;
}

}  // namespace

void read_fonts(const InspectContext& context, std::vector<FontRecord>& fonts,
                const FontSubstitutionFn& substitution) {
  std::set<std::tuple<std::string, std::string, bool>> seen;
  for (const ObjectId& page : context.pages) {
    auto page_fonts = context.source.get_page_fonts(page);
    if (!page_fonts) continue;
    for (const auto& [resource, dictionary] : *page_fonts) {
      FontFacts facts;
      FontRecord record = read_font(context, *dictionary, facts);
      if (substitution) {
        FontSubstitution answer = substitution(facts);
        record.substitute = std::move(answer.substitute);
        record.substitution = substitution_text(answer.reason);
      }
      if (!seen.emplace(record.name, record.subtype, record.embedded).second) continue;
      fonts.push_back(std::move(record));
    }
  }
  std::stable_sort(fonts.begin(), fonts.end(),
                   [](const FontRecord& a, const FontRecord& b) { return a.name < b.name; });
}

}  // namespace pdfdrell::render
