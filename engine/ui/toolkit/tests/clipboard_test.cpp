// Copied text goes to the window system's clipboard: under Xvfb the window
// becomes the owner of the CLIPBOARD selection and the text reads back.
#include "engine/ui/toolkit/clipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/toolkit/headless.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>

namespace pdfdrell::ui::toolkit {
namespace {

struct Seen {
  std::optional<std::string> read_back;
  bool window_owns_clipboard = false;  // the program owns CLIPBOARD
};

class CopyingApp : public App {
 public:
  CopyingApp(Seen& seen, std::optional<unsigned long> window) : seen_(seen), window_(window) {}
  void ui(Context& context) override {
    if (context.pass_number() == 2) set_clipboard_text(std::string("line one\nline two \xc3\xa9", 20));
    if (context.pass_number() == 4) {
      seen_.read_back = clipboard_text();
      if (Display* display = XOpenDisplay(nullptr)) {
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        // The window system's library serves the selection from a helper
        // window of its own; on a fresh server any owner is ours.
        seen_.window_owns_clipboard = window_ && XGetSelectionOwner(display, clipboard) != 0;
        XCloseDisplay(display);
      }
      context.send({ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
    }
    context.request_repaint();
  }

 private:
  Seen& seen_;
  std::optional<unsigned long> window_;
};

TEST(Clipboard, CopiedTextGoesToTheWindowSystem) {
  if (!testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  testing::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start());
  Seen seen;
  WindowOptions options;
  options.max_passes = 50;
  auto run = run_native("clipboard-test", options, [&](CreationContext& creation)
      -> Expected<std::unique_ptr<App>, std::string> {
    return std::unique_ptr<App>(std::make_unique<CopyingApp>(seen, creation.native_window));
  });
  ASSERT_TRUE(run) << run.error().debug_description();
  EXPECT_EQ(seen.read_back, "line one\nline two \xc3\xa9");
  EXPECT_TRUE(seen.window_owns_clipboard);
}

TEST(Clipboard, WithoutAWindowTheTextStaysInTheToolkit) {
  EXPECT_FALSE(clipboard_text().has_value()) << "no toolkit running";
  HeadlessPasses passes(200, 100);
  passes.begin();
  set_clipboard_text(std::string_view("before\0after", 12));
  EXPECT_EQ(clipboard_text(), "before");
  passes.end();
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
