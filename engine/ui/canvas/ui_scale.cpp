#include "engine/ui/canvas/ui_scale.h"

#include <charconv>
#include <cmath>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr float kMinFactor = 0.5f;
constexpr float kMaxFactor = 3.0f;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool is_auto(std::string_view text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "auto"[i]) return false;
  }
  return true;
}

// The whole text as a number: sign, digits, fraction, exponent, or the words
// for infinity and not-a-number.
std::optional<double> read_number(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) {
    // An out-of-range exponent still names a number; the range check below refuses it.
    if (error == std::errc::result_out_of_range && stop == end) return HUGE_VAL;
    return std::nullopt;
  }
  return value;
}

}  // namespace

Expected<UiScale, std::string> parse_ui_scale(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (is_auto(trimmed)) return UiScale{};
  std::string_view number = trimmed;
  while (!number.empty() && number.back() == '%') number.remove_suffix(1);
  while (!number.empty() && is_blank(number.back())) number.remove_suffix(1);
  const auto value = read_number(number);
  if (!value) {
    return make_unexpected("ui-scale must be auto or a percentage, not " + std::string(trimmed));
  }
  const float factor = static_cast<float>(*value / 100);
  if (!std::isfinite(factor) || factor < kMinFactor || factor > kMaxFactor) {
    return make_unexpected(std::string("ui-scale must be between 50% and 300%"));
  }
  return UiScale{UiScale::Kind::Factor, factor};
}

void apply_ui_scale(UiZoomTarget& target, float factor, std::optional<float>& last_applied) {
  if (last_applied && *last_applied == factor) return;
  // The toolkit's own zoom keys would fight the program's zoom commands.
  if (!last_applied) target.disable_keyboard_zoom();
  if (target.zoom_factor() != factor) {
    target.set_new_zoom_factor(factor);
    target.request_repaint();
  }
  last_applied = factor;
}

namespace {

class ContextZoom final : public UiZoomTarget {
 public:
  explicit ContextZoom(toolkit::Context& context) : context_(context) {}
  float zoom_factor() const override { return ui_zoom_options(context_).zoom_factor; }
  void set_new_zoom_factor(float factor) override {
    UiZoomOptions options = ui_zoom_options(context_);
    options.new_zoom_factor = factor;
    context_.data().insert(options);
  }
  void disable_keyboard_zoom() override {
    UiZoomOptions options = ui_zoom_options(context_);
    options.keyboard_zoom = false;
    context_.data().insert(options);
  }
  void request_repaint() override { context_.request_repaint(); }

 private:
  toolkit::Context& context_;
};

}  // namespace

UiZoomOptions ui_zoom_options(const toolkit::Context& context) {
  return context.data().get<UiZoomOptions>().value_or(UiZoomOptions{});
}

void take_new_zoom_factor(toolkit::Context& context) {
  UiZoomOptions options = ui_zoom_options(context);
  if (!options.new_zoom_factor) return;
  options.zoom_factor = *std::exchange(options.new_zoom_factor, std::nullopt);
  context.data().insert(options);
}

void apply_ui_scale(toolkit::Context& context, float factor, std::optional<float>& last_applied) {
  ContextZoom target(context);
  apply_ui_scale(target, factor, last_applied);
}

}  // namespace pdfdrell::ui::canvas
