/*
 * Runs the generated completion script in a real bash and compares the candidates it offers. The
 * fixture writes the script and a stub vxctl into a temporary folder; Complete() then sources the
 * script and calls _vxctl as bash would. The stub answers the job and value queries and logs its
 * arguments, so a test can check what was asked as well as what was offered.
 */
#include "ctl/bash_completion.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Runs the script's completion for the words of a command line (the last one
// being completed) with a fake vxctl on PATH, and returns the candidates.
class CompletionTest : public ::testing::Test {
 protected:
  CompletionTest() {
    app_.add_option("--home", text_, "Home");
    app_.add_subcommand("run", "Run a job")->add_option("JOB", text_)->required();
    CLI::App* job = app_.add_subcommand("job", "Jobs");
    job->add_subcommand("list", "List")->add_flag("--json", flag_, "JSON");
    CLI::App* set = job->add_subcommand("set", "Set");
    set->add_option("NAME", text_)->required();
    set->add_option("VALUE-NAME", text_)->required();
    app_.add_subcommand("import", "Import")->add_option("FILE", text_)->required();
    std::ofstream(dir_.File("vxctl.bash")) << VxctlBashCompletion(app_);
    // The pattern *'job list' also matches when --home and its folder come first, while values
    // matches only as the sole argument. Names are the first tab-separated column of each line.
    std::ofstream(dir_.File("vxctl"))
        << "#!/bin/sh\n"
           "echo \"$*\" >> " +
               dir_.File("calls") +
               "\n"
               "case \"$*\" in\n"
               "  *'job list') printf 'Nightly backup\\ttype 0\\tat 02:00\\nReport\\ttype 0\\n' "
               ";;\n"
               "  values) printf 'iHold\\tjob\\tnumber\\tHeld\\nsJobName\\tjob\\ttext\\tName\\n' "
               ";;\n"
               "esac\n";
    RunToEnd({"chmod", "+x", dir_.File("vxctl")});
  }

  std::string Complete(const std::string& words) {
    std::string out;
    // COMP_CWORD is the last index: vxctl '' makes two words and gives 1. Every candidate ends in
    // a bar, and an empty COMPREPLY prints a lone one. The temporary folder leads PATH so that the
    // stub is the vxctl found.
    RunToEnd({"bash", "-c",
              "source " + dir_.File("vxctl.bash") + "; COMP_WORDS=(" + words +
                  "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vxctl; "
                  "printf '%s|' \"${COMPREPLY[@]}\""},
             &out, nullptr, {"PATH=" + dir_.path() + ":/usr/bin:/bin"});
    return out;
  }

  TempDir dir_;
  CLI::App app_{"Tool"};
  std::string text_;
  bool flag_ = false;
};

TEST_F(CompletionTest, CompletesCommandsOptionsJobsAndValues) {
  struct Case {
    const char* what;
    const char* words;
    const char* candidates;
  } cases[] = {
      {"commands", "vxctl ''", "run|job|import|--help|--home|"},
      {"a command's subcommands", "vxctl job l", "list|"},
      {"a command's options", "vxctl job list --", "--help|--json|"},
      {"job names, quoted", "vxctl run N", "Nightly\\ backup|"},
      {"a flag takes no value", "vxctl job list --json ''", "--help|--json|"},
      {"job names after the command's own words", "vxctl job set R", "Report|"},
      {"value names", "vxctl job set Report i", "iHold|"},
      {"nothing after the last argument", "vxctl job set Report iHold ''", "|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(c.words), c.candidates) << c.what;
}

// The log must hold exactly one line, so the script has to ask once and pass --home on.
TEST_F(CompletionTest, AsksForJobsInTheHomeOnTheCommandLine) {
  Complete("vxctl --home /srv/vx run ''");
  EXPECT_EQ(ReadWholeFile(dir_.File("calls")), "--home /srv/vx job list\n");
}

}  // namespace
}  // namespace vx
