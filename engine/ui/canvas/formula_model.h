// What the calculation-order view knows of a form's calculation links, as the
// canvas's formula hint reads it. Built by that view; never changed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdfdrell::ui::canvas {

// A field by its full name, and one of its widgets when `widget_counts`.
struct FieldReference {
  std::string name;
  bool widget_counts = false;
  std::int32_t widget_object = 0;
  std::int16_t widget_generation = 0;
  friend bool operator==(const FieldReference&, const FieldReference&) = default;
};

// Whether `other` is the field `wanted` looks for: equal names and, when the
// wanted reference counts its widget, the same widget.
bool reference_matches(const FieldReference& wanted, const FieldReference& other);

struct FormulaModel {
  // A name a formula reads that resolved to no field.
  struct Unresolved {
    enum class Kind : std::uint8_t { MissingName, BuiltAtRunTime, Other };
    Kind kind = Kind::MissingName;
    std::string name;  // for MissingName
  };
  struct FieldEntry {
    FieldReference field;
    std::vector<Unresolved> unresolved;
  };
  // The formula of `reader` reads the field named `reads`.
  struct Link {
    std::string reads;
    FieldReference reader;
  };
  std::vector<FieldEntry> fields;
  std::vector<Link> links;
};

}  // namespace pdfdrell::ui::canvas
