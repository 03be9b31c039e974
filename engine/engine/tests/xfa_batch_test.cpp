#include "engine/engine/xfa_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace pdfdrell::engine {
namespace {

// Scripts by (node, event); each returns what `results` says for its node
// and event, and every run is logged.
class FakeRun : public XfaScriptRun {
 public:
  std::vector<std::pair<std::string, std::string>> bindings;
  std::map<std::string, std::vector<std::string>> values;
  std::map<std::pair<std::string, std::string>, XfaScriptResult> results;
  std::map<std::string, std::optional<std::string>> validation_messages;
  std::vector<std::string> log;
  std::optional<std::string> calculation_failure;
  std::optional<std::string> events_message;

  const std::vector<std::pair<std::string, std::string>>& field_bindings() override { return bindings; }
  std::optional<std::vector<std::string>> field_values(const std::string& field) override {
    auto it = values.find(field);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::vector<XfaEventScript> scripts_for(const std::string& som, std::string_view event) override {
    if (!results.contains({som, std::string(event)})) return {};
    XfaEventScript s{som, std::string(event), "script", std::nullopt, 0};
    if (event == "validate") s.validation_message = validation_messages[som];
    return {s};
  }
  XfaScriptResult run_script(const XfaEventScript& s, const std::string& value) override {
    log.push_back(s.som_path + ":" + s.event + "=" + value);
    return results.at({s.som_path, s.event});
  }
  Expected<void, std::string> run_calculations() override {
    log.push_back("calculate");
    if (calculation_failure) return make_unexpected(*calculation_failure);
    return {};
  }
  std::optional<std::string> run_events() override {
    log.push_back("events");
    return events_message;
  }
};

XfaScriptResult returned(bool v) {
  XfaScriptResult r;
  r.kind = XfaScriptResult::Kind::Outcome;
  r.returned = v;
  return r;
}
XfaScriptResult fatal(std::string m) {
  XfaScriptResult r;
  r.kind = XfaScriptResult::Kind::Fatal;
  r.fatal_message = std::move(m);
  return r;
}

TEST(XfaChangeEvents, OrderPerNodeAndExitPaths) {
  FakeRun run;
  run.bindings = {{"f.a", "Total"}, {"f.b", "Total"}, {"f.c", "Other"}};
  run.values["Total"] = {"1", "2"};
  for (const char* node : {"f.a", "f.b"}) {
    run.results[{node, "change"}] = returned(true);
    run.results[{node, "exit"}] = returned(true);
    run.results[{node, "validate"}] = returned(true);
  }
  run.results[{"f.b", "exit"}] = XfaScriptResult{};  // not started: no exit path
  EditContext ctx;
  std::vector<std::string> exits;
  EXPECT_EQ(run_xfa_change_events(run, {"Total", "Unbound"}, ctx, exits), std::nullopt);
  EXPECT_EQ(run.log, (std::vector<std::string>{"f.a:change=1\n2", "f.a:exit=1\n2", "f.a:validate=1\n2",
                                               "f.b:change=1\n2", "f.b:exit=1\n2", "f.b:validate=1\n2",
                                               "calculate", "events"}));
  EXPECT_EQ(exits, std::vector<std::string>{"f.a"});
  EXPECT_TRUE(ctx.notes.empty());
}

TEST(XfaChangeEvents, ValidationNotes) {
  FakeRun run;
  run.bindings = {{"f.t", "Total"}, {"f.m", "Named"}, {"f.e", "Empty"}};
  run.values = {{"Total", {"x"}}, {"Named", {"y"}}, {"Empty", {"  "}}};
  for (const char* n : {"f.t", "f.m", "f.e"}) run.results[{n, "validate"}] = returned(false);
  run.validation_messages["f.m"] = "enter a number";
  EditContext ctx;
  std::vector<std::string> exits;
  run_xfa_change_events(run, {"Total", "Named", "Empty"}, ctx, exits);
  ASSERT_EQ(ctx.notes.size(), 2u);
  EXPECT_EQ(ctx.notes[0].text, "Total: the value is not valid");
  EXPECT_EQ(ctx.notes[1].text, "enter a number");

  ctx.notes.assign(kMaxBatchNotes, EditNote{"old", std::nullopt});
  run_xfa_change_events(run, {"Total"}, ctx, exits);
  EXPECT_EQ(ctx.notes.size(), kMaxBatchNotes);
  EXPECT_EQ(ctx.dropped_notes, 1u);
}

TEST(XfaChangeEvents, FatalScriptAndFailedCalculationEndTheStep) {
  FakeRun run;
  run.bindings = {{"f.a", "A"}, {"f.b", "B"}};
  run.results[{"f.a", "change"}] = fatal("The form's scripts were stopped: too slow");
  run.results[{"f.b", "change"}] = returned(true);
  EditContext ctx;
  std::vector<std::string> exits;
  EXPECT_EQ(run_xfa_change_events(run, {"A", "B"}, ctx, exits),
            "The form's scripts were stopped: too slow");
  EXPECT_EQ(run.log.size(), 1u);

  FakeRun cleared;
  cleared.calculation_failure = "calculation failed";
  EXPECT_EQ(run_xfa_change_events(cleared, {}, ctx, exits), "calculation failed");
  FakeRun quiet;
  quiet.events_message = "The form's scripts were stopped: x";
  EXPECT_EQ(run_xfa_change_events(quiet, {}, ctx, exits), "The form's scripts were stopped: x");
  EXPECT_EQ(quiet.log, (std::vector<std::string>{"calculate", "events"}));
}

class FakeLayout : public XfaLayoutServices {
 public:
  bool has_layout = true;
  std::map<std::string, std::string> changed;  // field name -> path
  std::vector<std::string> growing, depending;
  int loads = 0, relayouts = 0;
  std::optional<std::string> appearance_failure;

  std::optional<std::vector<std::string>> layout_warnings(const cos::Document&) override {
    if (!has_layout) return std::nullopt;
    return std::vector<std::string>{};
  }
  std::optional<std::string> changed_field_som_path(const cos::Document&,
                                                    const FormFieldRecord& f) override {
    auto it = changed.find(f.full_name);
    if (it == changed.end()) return std::nullopt;
    return it->second;
  }
  Expected<void, std::string> load_form(const cos::Document&) override {
    ++loads;
    return {};
  }
  bool grows_with_value(const std::string& p) override {
    return std::find(growing.begin(), growing.end(), p) != growing.end();
  }
  bool layout_depends_on(const std::string& p) override {
    return std::find(depending.begin(), depending.end(), p) != depending.end();
  }
  Expected<std::vector<std::string>, std::string> relayout(cos::Document&) override {
    ++relayouts;
    return std::vector<std::string>{"laid out"};
  }
  Expected<void, std::string> refresh_field_appearances(cos::Document&) override {
    if (appearance_failure) return make_unexpected(*appearance_failure);
    return {};
  }
};

TEST(XfaRelayout, WhenAChangedValueCanChangeTheLayout) {
  cos::Document d = cos::Document::create();
  const std::vector<FormFieldRecord> fields{{"R", {1, 0}, FormFieldKind::Radio},
                                            {"T", {2, 0}, FormFieldKind::Text},
                                            {"U", {3, 0}, FormFieldKind::Text}};
  FakeLayout none;
  none.has_layout = false;
  none.changed = {{"T", "f.t"}};
  none.growing = {"f.t"};
  EXPECT_EQ(*relayout_xfa_after_batch(d, fields, none), std::nullopt);

  FakeLayout radio;
  radio.changed = {{"R", "f.r"}};
  radio.growing = {"f.r"};
  EXPECT_EQ(*relayout_xfa_after_batch(d, fields, radio), std::nullopt);

  FakeLayout still;
  still.changed = {{"T", "f.t"}};
  EXPECT_EQ(*relayout_xfa_after_batch(d, fields, still), std::nullopt);
  EXPECT_EQ(still.loads, 1);

  FakeLayout both;
  both.changed = {{"T", "f.t"}, {"U", "f.u"}};
  both.growing = {"f.t"};
  both.depending = {"f.u"};
  auto r = relayout_xfa_after_batch(d, fields, both);
  ASSERT_TRUE(r);
  EXPECT_EQ(**r, std::vector<std::string>{"laid out"});
  EXPECT_EQ(both.relayouts, 1);
  EXPECT_EQ(both.loads, 1);

  both.appearance_failure = "T: the field is read-only";
  r = relayout_xfa_after_batch(d, fields, both);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "T: the field is read-only");
}

}  // namespace
}  // namespace pdfdrell::engine
