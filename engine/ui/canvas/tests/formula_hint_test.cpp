#include "engine/ui/canvas/formula_hint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"

namespace pdfdrell::ui::canvas {
namespace {

using Unresolved = FormulaModel::Unresolved;

FieldReference widget(std::string name, std::int32_t object) { return {std::move(name), true, object, 0}; }
FieldReference field(std::string name) { return {std::move(name)}; }

TEST(FormulaHint, JoinsNamesForMessages) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  EXPECT_EQ(join_names_for_message(std::span(names).first(0)), "");
  EXPECT_EQ(join_names_for_message(std::span(names).first(1)), "a");
  EXPECT_EQ(join_names_for_message(std::span(names).first(2)), "a and b");
  EXPECT_EQ(join_names_for_message(std::span(names).first(6)), "a, b, c, d, e and f");
  EXPECT_EQ(join_names_for_message(names), "a, b, c, d, e and f") << "more than six are cut to six";
}

TEST(FormulaHint, Lines) {
  FormulaModel model;
  model.links = {
      {"Price", widget("Total", 10)},
      {"Price", widget("Total", 11)},  // a second widget of the same reader
      {"Qty", widget("Total", 10)},
      {"Total", widget("Tax", 12)},
      {"Total", widget("Grand", 13)},
      {"Price", widget("Other", 14)},
  };
  model.fields = {
      {widget("Total", 10), {{Unresolved::Kind::MissingName, "Discount"}, {Unresolved::Kind::Other, "x"}}},
      {widget("Lonely", 20), {}},
      {widget("Dynamic", 21), {{Unresolved::Kind::BuiltAtRunTime, ""}}},
      {widget("Mixed", 22), {{Unresolved::Kind::BuiltAtRunTime, ""}, {Unresolved::Kind::MissingName, "A"},
                             {Unresolved::Kind::MissingName, "B"}}},
  };
  struct Case {
    FieldReference field;
    const char* text;
  };
  const Case cases[] = {
      {field("Total"),
       "Total reads Price, Qty and Discount \xC2\xB7 Discount is missing \xC2\xB7 Tax and Grand read it"},
      {widget("Total", 11), "Total reads Price \xC2\xB7 Tax and Grand read it"},
      {field("Lonely"), "Lonely reads no other field \xC2\xB7 No field reads it"},
      {field("Dynamic"), "Dynamic reads fields named as it runs \xC2\xB7 No field reads it"},
      {field("Mixed"),
       "Mixed reads A and B \xC2\xB7 A and B are missing \xC2\xB7 Some names are built as it runs \xC2\xB7 "
       "No field reads it"},
      {field("Price"), "Price reads no other field \xC2\xB7 Total and Other read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.name);
    EXPECT_EQ(formula_hint_text(model, c.field), c.text);
  }
}

TEST(FormulaHint, MissingNameAlreadyReadIsListedAgain) {
  FormulaModel model;
  model.links = {{"A", field("F")}};
  model.fields = {{field("F"), {{Unresolved::Kind::MissingName, "A"}}}};
  EXPECT_EQ(formula_hint_text(model, field("F")),
            "F reads A and A \xC2\xB7 A is missing \xC2\xB7 No field reads it");
}

TEST(FormulaHint, FitsTheTextToTheWidth) {
  const auto one_per_byte = [](std::string_view t) { return static_cast<float>(t.size()); };
  EXPECT_EQ(fit_formula_hint("short", 100, one_per_byte), "short");
  EXPECT_EQ(fit_formula_hint("abcdef", 6, one_per_byte), "abcdef");
  EXPECT_EQ(fit_formula_hint("abcdefgh", 6, one_per_byte), "abc\xE2\x80\xA6");
  EXPECT_EQ(fit_formula_hint("abc", 3 - 0.5f, one_per_byte), std::nullopt) << "not even the ellipsis fits";
  EXPECT_EQ(fit_formula_hint("abcdefgh", 3, one_per_byte), "\xE2\x80\xA6");
  EXPECT_EQ(fit_formula_hint("abc", 0, one_per_byte), std::nullopt);
  EXPECT_EQ(fit_formula_hint("abc", std::numeric_limits<float>::infinity(), one_per_byte), std::nullopt);

  const std::string long_text(200, 'x');
  const auto fitted = fit_formula_hint(long_text, 1e6f, one_per_byte);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(*fitted, std::string(159, 'x') + "\xE2\x80\xA6") << "cut to 160 and shortened although it fits";

  // Characters, not bytes, are taken off: "é" goes whole.
  const auto scalars = [](std::string_view t) {
    float n = 0;
    for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(fit_formula_hint("ab\xC3\xA9\xC3\xA9", 3, scalars), "ab\xE2\x80\xA6");
}

class FormulaHintOnCanvas : public ::testing::Test {
 protected:
  toolkit::HeadlessPasses passes{1000, 800};
  panes::DocTab tab;
  const toolkit::PaintRect viewport{100, 50, 900, 750};

  void SetUp() override {
    auto model = std::make_shared<FormulaModel>();
    model->links = {{"A", field("F")}};
    tab.formula_model = model;
    tab.formula_model_revision = 7;
    tab.selected_field_for_hint = field("F");
  }
  std::optional<FormulaHintShape> shape(bool wanted = true, std::uint64_t revision = 7,
                                        toolkit::PaintRect view = {100, 50, 900, 750}) {
    passes.begin();
    auto out = formula_hint_shape(tab, wanted, revision, view);
    passes.end();
    return out;
  }
};

TEST_F(FormulaHintOnCanvas, PlacedAtTheTopCentreOfTheView) {
  const auto hint = shape();
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text, "F reads A \xC2\xB7 No field reads it");
  EXPECT_FLOAT_EQ((hint->box.x0 + hint->box.x1) / 2, 500);
  EXPECT_FLOAT_EQ(hint->box.y0, 50 + 26 - 15);
  EXPECT_FLOAT_EQ(hint->box.height(), 30);
  EXPECT_FLOAT_EQ(hint->icon_centre[0], hint->box.x0 + 18);
  EXPECT_FLOAT_EQ(hint->text_x, hint->box.x0 + 32);
  EXPECT_GT(hint->box.width(), 46);
}

TEST_F(FormulaHintOnCanvas, WhenItShows) {
  EXPECT_FALSE(shape(false)) << "the view did not ask for it";
  EXPECT_FALSE(shape(true, 8)) << "a model of an older revision shows nothing";
  EXPECT_FALSE(shape(true, 7, {0, 0, 220, 600})) << "220 points leave no room";
  tab.formula_hint_dismissed = 1;
  EXPECT_FALSE(shape());
  tab.formula_hint_dismissed = 0;

  tab.selected_field_for_hint.reset();
  EXPECT_FALSE(shape()) << "no field";
  tab.hovered_field_for_hint = field("A");
  ASSERT_TRUE(shape());
  EXPECT_TRUE(shape()->text.starts_with("A reads no other field"));
  tab.hovered_field_for_hint.reset();
  tab.form_field_editor.emplace();
  tab.form_field_editor->field_name = "F";
  ASSERT_TRUE(shape());
  EXPECT_TRUE(shape()->text.starts_with("F reads A"));
}

TEST_F(FormulaHintOnCanvas, DrawsOverThePages) {
  passes.begin();
  draw_formula_hint(tab, false, 7, viewport, {});
  const int without = passes.end();
  passes.begin();
  draw_formula_hint(tab, true, 7, viewport, {});
  const int with = passes.end();
  EXPECT_GT(with, without);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
