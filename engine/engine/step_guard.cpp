#include "engine/engine/step_guard.h"

#include <stdexcept>

namespace pdfdrell::engine {

std::string failure_message(const std::exception_ptr& failure) {
  if (!failure) return "unknown error";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? std::string(s) : std::string("unknown error");
  } catch (std::string_view s) {
    return std::string(s);
  } catch (...) {
    return "unknown error";
  }
}

std::string batch_step_failed_text(std::string_view label, std::string_view message) {
  std::string text(label);
  text += " failed unexpectedly (";
  text += message;
  text += "); the document was not changed";
  return text;
}

namespace {
std::string around(std::string_view head, std::string_view message) {
  std::string text(head);
  text += " failed unexpectedly (";
  text += message;
  text += ')';
  return text;
}
}  // namespace

std::string xfa_write_failed_text(std::string_view message) {
  return around("writing the XFA data", message);
}
std::string form_scripts_failed_text(std::string_view message) {
  return around("the form's scripts", message);
}
std::string xfa_layout_failed_text(std::string_view message) {
  return around("laying out the XFA text", message);
}

}  // namespace pdfdrell::engine
