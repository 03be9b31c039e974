#include "engine/ui/toolkit/pickers.h"

#include <gtest/gtest.h>

#include <future>

namespace pdfdrell::ui::toolkit {
namespace {

TEST(Pickers, ZenityArgumentsCarryTheDialogWithoutAShell) {
  FileDialog open;
  open.kind = PickerKind::OpenMany;
  open.title = "Choose images; rm -rf ~";
  open.filters = {{"PDF", {"pdf"}}, {"All files", {"*"}}};
  EXPECT_EQ(zenity_arguments(open),
            (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--multiple", "--separator=\n",
                                      "--title=Choose images; rm -rf ~", "--file-filter=PDF | *.pdf",
                                      "--file-filter=All files | *"}));
  FileDialog save;
  save.kind = PickerKind::Save;
  save.folder = "/home/a b";
  save.file_name = "out.pdf";
  EXPECT_EQ(zenity_arguments(save, "zen"),
            (std::vector<std::string>{"zen", "--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=/home/a b/out.pdf"}));
  FileDialog folder;
  folder.kind = PickerKind::Folder;
  EXPECT_EQ(zenity_arguments(folder, "zen"),
            (std::vector<std::string>{"zen", "--file-selection", "--directory"}));
}

TEST(Pickers, TheProgramsAnswerIsReadByItsExitCode) {
  // Lines printed are the chosen paths; spaces and "|" stay inside a name.
  auto chosen = run_picker_program({"/usr/bin/printf", "%s\n%s\n", "/tmp/a b.pdf", "/tmp/c|d.pdf"});
  ASSERT_TRUE(chosen) << chosen.error();
  EXPECT_EQ(*chosen, (std::vector<std::string>{"/tmp/a b.pdf", "/tmp/c|d.pdf"}));
  // Exit 1 is a cancelled dialog.
  auto cancelled = run_picker_program({"/bin/false"});
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->empty());
  // Any other exit is a failure, and so is a program that is not there.
  EXPECT_FALSE(run_picker_program({"/usr/bin/test", "1", "-eq"}));
  EXPECT_FALSE(run_picker_program({"/nonexistent/zenity"}));
  EXPECT_FALSE(run_picker_program({}));
}

TEST(Pickers, TheDialogRunsOnItsOwnThreadAndRepliesOnce) {
  std::promise<std::string> thread_name;
  std::promise<void> closed;
  auto reply = spawn_file_picker(
      FileDialog{},
      [&](const FileDialog&) -> PickerAnswer {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        thread_name.set_value(name);
        return std::vector<std::string>{"/x.pdf"};
      },
      nullptr, [&] { closed.set_value(); });
  ASSERT_TRUE(reply);
  closed.get_future().get();
  EXPECT_EQ(thread_name.get_future().get(), "file-picker");
  auto answer = (*reply)->take();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(**answer, std::vector<std::string>{"/x.pdf"});
  EXPECT_FALSE((*reply)->take());
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
