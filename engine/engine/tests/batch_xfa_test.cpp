// The XFA steps and the field serial numbers of a batch, through the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/engine/engine.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/engine/tests/fixtures.h"

namespace pdfdrell::engine {
namespace {

using testing::catalog_value;

class ThrowingRun : public XfaScriptRun {
 public:
  std::vector<std::pair<std::string, std::string>> b{{"form.total", "Total"}};
  const std::vector<std::pair<std::string, std::string>>& field_bindings() override { return b; }
  std::optional<std::vector<std::string>> field_values(const std::string&) override { return {}; }
  std::vector<XfaEventScript> scripts_for(const std::string& som, std::string_view e) override {
    return {XfaEventScript{som, std::string(e), "s", std::nullopt, 0}};
  }
  XfaScriptResult run_script(const XfaEventScript& s, const std::string&) override {
    if (s.event == "validate") throw std::runtime_error("the script engine fell over");
    XfaScriptResult r;
    r.kind = XfaScriptResult::Kind::Outcome;
    return r;
  }
  Expected<void, std::string> run_calculations() override { return {}; }
  std::optional<std::string> run_events() override { return std::nullopt; }
};

class Layout : public XfaLayoutServices {
 public:
  bool fail = false;
  std::optional<std::vector<std::string>> layout_warnings(const cos::Document&) override {
    return std::vector<std::string>{};
  }
  std::optional<std::string> changed_field_som_path(const cos::Document& d,
                                                    const FormFieldRecord& f) override {
    if (catalog_value(d, "Field" + f.full_name).empty()) return std::nullopt;
    return "form." + f.full_name;
  }
  Expected<void, std::string> load_form(const cos::Document&) override { return {}; }
  bool grows_with_value(const std::string&) override { return true; }
  bool layout_depends_on(const std::string&) override { return false; }
  Expected<std::vector<std::string>, std::string> relayout(cos::Document&) override {
    if (fail) throw std::runtime_error("layout crashed");
    return std::vector<std::string>{"the form was laid out again"};
  }
  Expected<void, std::string> refresh_field_appearances(cos::Document&) override { return {}; }
};

class Steps : public XfaBatchSteps {
 public:
  Layout layout_;
  std::optional<std::string> write_failure;
  bool has_xfa_form(const cos::Document&) override { return true; }
  std::unique_ptr<XfaScriptRun> start_run(cos::Document&, EditContext&, std::uint32_t) override {
    return std::make_unique<ThrowingRun>();
  }
  Expected<std::vector<std::string>, std::string> write_field_values(cos::Document&) override {
    if (write_failure) return make_unexpected(*write_failure);
    return std::vector<std::string>{};
  }
  XfaLayoutServices& layout() override { return layout_; }
};

class BatchXfaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_inline_rendering(true);
    engine_.set_dispatcher(std::make_shared<testing::FakeDispatcher>());
    engine_.set_xfa_steps(steps_);
    engine_.set_field_reader([](const cos::Document& d) {
      std::vector<FormFieldRecord> fields{{"Total", {10, 0}, FormFieldKind::Text}};
      if (!catalog_value(d, "Extra").empty()) fields.push_back({"Extra", {8, 0}, FormFieldKind::Text});
      return fields;
    });
    id_ = *engine_.open_bytes("x.pdf", std::nullopt, testing::shared_bytes(testing::pages_pdf(1)),
                              std::nullopt);
  }
  Session& session() { return *engine_.find(id_); }
  std::uint64_t serial_of(cos::ObjectId id) {
    return *session().script_state()->with_state(
        [&](ScriptState& s) { return s.field_serials.serials.at(field_key(id)); });
  }

  Engine engine_;
  std::shared_ptr<Steps> steps_ = std::make_shared<Steps>();
  std::uint64_t id_ = 0;
};

TEST_F(BatchXfaTest, ScriptFailureIsANoticeAndTheBatchCommits) {
  auto r = engine_.apply_batch(id_, EditOp(ops::FillField{"Total", nullptr}));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(session().undo_stack().size(), 1u);
  const auto& n = session().notices();
  EXPECT_NE(std::find(n.begin(), n.end(),
                      "the form's scripts failed unexpectedly (the script engine fell over)"),
            n.end());
  EXPECT_NE(std::find(n.begin(), n.end(), "the form was laid out again"), n.end());
}

TEST_F(BatchXfaTest, WriteAndLayoutFailuresRefuseTheBatch) {
  steps_->write_failure = "the XFA template could not be read: x";
  auto r = engine_.apply_batch(id_, EditOp(ops::FillField{"Total", nullptr}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "the edited document could not be written: the XFA template could not be read: x");
  steps_->write_failure.reset();
  steps_->layout_.fail = true;
  r = engine_.apply_batch(id_, EditOp(ops::FillField{"Total", nullptr}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "the edited document could not be written: laying out the XFA text failed "
            "unexpectedly (layout crashed)");
  EXPECT_TRUE(session().undo_stack().empty());
  EXPECT_EQ(catalog_value(*session().document(), "FieldTotal"), "");
}

TEST_F(BatchXfaTest, FieldSerialsFollowBatchesAndUndo) {
  EXPECT_EQ(serial_of({10, 0}), 1u);
  ASSERT_TRUE(engine_.apply_batch(id_, EditOp(ops::SetDocumentInfo{"Extra", "1"})));
  EXPECT_EQ(session().fields().size(), 2u);
  EXPECT_EQ(serial_of({8, 0}), 2u);
  ASSERT_TRUE(engine_.undo(id_));
  EXPECT_EQ(session().fields().size(), 1u);
  ASSERT_TRUE(engine_.redo(id_));
  EXPECT_EQ(serial_of({8, 0}), 3u);  // a field that came back gets a number never used before
  EXPECT_EQ(serial_of({10, 0}), 1u);
}

TEST_F(BatchXfaTest, ScriptsOffRunNoEvents) {
  engine_.set_javascript_off(true);
  ASSERT_TRUE(engine_.apply_batch(id_, EditOp(ops::FillField{"Total", nullptr})));
  for (const auto& n : session().notices()) EXPECT_EQ(n.find("scripts failed"), std::string::npos);
}

}  // namespace
}  // namespace pdfdrell::engine
