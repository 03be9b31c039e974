// The XFA steps of a batch that changed field values: the change, exit and
// validate scripts of the XFA nodes bound to changed fields with the form's
// calculations and queued events (at most one message comes out, the batch
// goes on), and the relayout of a laid-out XFA form when a changed value can
// change its layout (a failure fails the batch).
//
// The XFA script run, the form model and the layout belong to the XFA and
// script components; they reach these steps through the interfaces below.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/object_id.h"
#include "engine/engine/edit_context.h"

namespace pdfdrell::engine {

// One event script of an XFA node.
struct XfaEventScript {
  std::string som_path;
  std::string event;
  std::string script;
  std::optional<std::string> validation_message;
  std::uint32_t flags = 0;
};

// What running one script gave: not started (time spent, 2000 scripts run,
// or the run was stopped), a fatal failure, or the script's outcome.
struct XfaScriptResult {
  enum class Kind : std::uint8_t { NotStarted, Fatal, Outcome };
  Kind kind = Kind::NotStarted;
  std::string fatal_message;
  std::optional<bool> returned;
  std::optional<std::string> error;

  // A validation script rejects the value when it returns false or raises.
  bool rejects() const noexcept {
    return kind == Kind::Outcome && (returned == false || error.has_value());
  }
};

// One XFA script run over a document and its form (3000 ms times the
// engine's script-time factor).
class XfaScriptRun {
 public:
  virtual ~XfaScriptRun() = default;
  // SOM path of each XFA field node with the AcroForm field bound to it.
  virtual const std::vector<std::pair<std::string, std::string>>& field_bindings() = 0;
  // The field's current value texts, by full name; none without an entry.
  virtual std::optional<std::vector<std::string>> field_values(const std::string& field) = 0;
  virtual std::vector<XfaEventScript> scripts_for(const std::string& som_path,
                                                  std::string_view event) = 0;
  virtual XfaScriptResult run_script(const XfaEventScript& script, const std::string& value) = 0;
  virtual Expected<void, std::string> run_calculations() = 0;
  // Runs the queued events; an optional message ("The form's scripts were stopped: ...").
  virtual std::optional<std::string> run_events() = 0;
};

// Runs the XFA events of the changed fields (names in the order the batch
// changed them; empty when the form was cleared). Validation notes go into
// the context while it holds fewer than 100; the paths whose exit scripts ran
// go into `exit_paths`. The step's outcome is at most one message.
std::optional<std::string> run_xfa_change_events(XfaScriptRun& run,
                                                 const std::vector<std::string>& changed_names,
                                                 EditContext& context,
                                                 std::vector<std::string>& exit_paths);

// The field kinds the relayout tells apart.
enum class FormFieldKind : std::uint8_t { Text, CheckBox, ComboBox, ListBox, Radio, PushButton, Signature };

// A form field as the session listed it before the batch.
struct FormFieldRecord {
  std::string full_name;
  cos::ObjectId id;
  FormFieldKind kind = FormFieldKind::Text;
};

// What the relayout needs of the XFA model and layout and of the forms.
class XfaLayoutServices {
 public:
  virtual ~XfaLayoutServices() = default;
  // None when the document holds no record of an earlier XFA layout.
  virtual std::optional<std::vector<std::string>> layout_warnings(const cos::Document& d) = 0;
  // The field's XFA path when its value in `d` differs from the record's.
  virtual std::optional<std::string> changed_field_som_path(const cos::Document& d,
                                                            const FormFieldRecord& field) = 0;
  // Loads the form (once per call of the relayout); the XFA error's text on failure.
  virtual Expected<void, std::string> load_form(const cos::Document& d) = 0;
  // The node at the path is a field node whose value can change its laid-out size.
  virtual bool grows_with_value(const std::string& som_path) = 0;
  virtual bool layout_depends_on(const std::string& som_path) = 0;
  // Lays the form out again; its report, or the XFA error's text.
  virtual Expected<std::vector<std::string>, std::string> relayout(cos::Document& d) = 0;
  // Rebuilds widget appearances; "{field}: {form error}" on failure.
  virtual Expected<void, std::string> refresh_field_appearances(cos::Document& d) = 0;
};

// Nothing when no changed value can change the layout; the relayout's report
// when it ran; the message of a failure.
Expected<std::optional<std::vector<std::string>>, std::string> relayout_xfa_after_batch(
    cos::Document& document, const std::vector<FormFieldRecord>& fields,
    XfaLayoutServices& services);

// The XFA component's part in a batch: whether the working document has an
// XFA form, a script run over it, and writing the AcroForm values into the
// form's data.
class XfaBatchSteps {
 public:
  virtual ~XfaBatchSteps() = default;
  virtual bool has_xfa_form(const cos::Document& document) = 0;
  virtual std::unique_ptr<XfaScriptRun> start_run(cos::Document& document, EditContext& context,
                                                  std::uint32_t script_time_factor) = 0;
  // Notes of the writing, or the XFA error's text.
  virtual Expected<std::vector<std::string>, std::string> write_field_values(
      cos::Document& document) = 0;
  virtual XfaLayoutServices& layout() = 0;
};

}  // namespace pdfdrell::engine
