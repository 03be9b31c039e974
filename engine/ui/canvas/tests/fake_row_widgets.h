// A widget set that records what a row drew and answers scripted clicks.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/canvas/row_widgets.h"

namespace pdfdrell::ui::canvas::testing {

class FakeRowWidgets final : public RowWidgets {
 public:
  // One line per call, in order.
  std::vector<std::string> calls;
  // Scripted answers, by the label, text or icon of the item.
  std::map<std::string, bool> clicks;
  std::optional<std::size_t> combo_pick;
  std::optional<std::size_t> option_pick;  // an index into the options
  std::optional<double> drag_answer;
  std::optional<std::string> typed;
  bool menu_closed = false;
  std::vector<std::string> combo_items;
  std::vector<OptionItem> options;
  std::vector<bool> scrolled;  // per label and option group, in order
  std::vector<std::string> disabled;

  void set_item_spacing_x(float points) override { calls.push_back("spacing " + number(points)); }
  void add_space(float points) override { calls.push_back("space " + number(points)); }
  void label(std::string_view text) override { calls.push_back("label " + std::string(text)); }
  bool icon_button(std::string_view icon, float size, bool selected, std::string_view text,
                   std::string_view hover_text, bool enabled) override {
    calls.push_back("icon " + std::string(icon) + " " + number(size) + (selected ? " selected" : "") + " " +
                    std::string(text) + "|" + std::string(hover_text));
    if (!enabled) disabled.emplace_back(icon);
    // The scripted click arrives even on a disabled button: the row must ignore it.
    return clicked(std::string(icon));
  }
  void close_menu() override { menu_closed = true; }
  bool menu_button(std::string_view label) override {
    calls.push_back("menu " + std::string(label));
    return clicked(std::string(label));
  }
  std::optional<std::size_t> combo(std::string_view id, std::string_view closed_text,
                                   std::span<const std::string> items) override {
    calls.push_back("combo " + std::string(id) + " " + std::string(closed_text));
    combo_items.assign(items.begin(), items.end());
    return combo_pick;
  }
  bool text_field(std::string& value, float width, std::string_view hint, std::string_view name) override {
    calls.push_back("text " + number(width) + " " + std::string(hint) + " " + std::string(name) + " =" + value);
    if (!typed) return false;
    value = *typed;
    return true;
  }
  void settings_label(std::string_view text, float size, toolkit::Color32, std::string_view query,
                      bool scroll) override {
    calls.push_back("setting " + std::string(text) + " " + number(size) + " ?" + std::string(query));
    scrolled.push_back(scroll);
  }
  std::optional<std::size_t> option_group(std::span<const OptionItem> items, std::size_t current,
                                          const GroupFrame& frame, bool scroll) override {
    calls.push_back("options current " + std::to_string(current) + " frame " + number(frame.stroke_width) + " " +
                    number(frame.inner_margin));
    options.assign(items.begin(), items.end());
    scrolled.push_back(scroll);
    if (!option_pick || *option_pick >= items.size() || items[*option_pick].value == current) return std::nullopt;
    return items[*option_pick].value;
  }
  std::optional<double> drag_value(double value, double min, double max, double speed,
                                   std::string_view suffix) override {
    calls.push_back("drag " + number(value) + " " + number(min) + ".." + number(max) + " by " + number(speed) +
                    std::string(suffix));
    return drag_answer;
  }

 private:
  bool clicked(const std::string& key) const {
    const auto found = clicks.find(key);
    return found != clicks.end() && found->second;
  }
  static std::string number(double v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

}  // namespace pdfdrell::ui::canvas::testing
