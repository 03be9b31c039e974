#include "engine/ui/toolkit/detail/gl_driver_pin.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PDFDRELL_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PDFDRELL_LEAK_CHECKED 1
#endif

#if defined(PDFDRELL_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa.so\n"
         "leak:_dri.so\n"
         "leak:libLLVM\n";
}
#endif

namespace pdfdrell::ui::toolkit::detail {

void pin_gl_drivers() {
#if defined(PDFDRELL_LEAK_CHECKED)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string_view::npos ||
            name.find("libGLX_mesa.so") != std::string_view::npos) {
          // Raises the reference count and forbids the unload; never closed.
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace pdfdrell::ui::toolkit::detail
