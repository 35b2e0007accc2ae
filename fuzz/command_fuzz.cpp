// The command harness: a file name (the input, NUL bytes dropped) is put into a template for
// the command interpreter and run through a real "sh -c".
// Oracles: the child receives exactly the arguments that the argument vector of a directly
// started program would hold (each name one argument, unchanged), and the shell ran nothing
// else (its working folder stays empty).
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "fuzz/harness.h"
#include "platform/exec.h"
#include "workbench/childcmd.h"
#include "workbench/template.h"

namespace mirnfuzz {

namespace {

std::string g_work, g_out, g_recorder;

void prepare() {
    const std::string dir = freshFolder("COMMAND");
    g_work = dir + "/work";
    g_out = dir + "/out";
    g_recorder = dir + "/rec";
    writeHostFile(g_recorder,
                  "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > \"$MIRN_FUZZ_OUT\"\n");
    require(chmod(g_recorder.c_str(), 0755) == 0, "cannot make the recorder executable");
    require(mkdir(g_work.c_str(), 0755) == 0, "cannot make the work folder");
    setenv("MIRN_FUZZ_OUT", g_out.c_str(), 1);
    setenv("MIRN_FUZZ_REC", g_recorder.c_str(), 1);
    setenv("COMSPEC", "/bin/sh", 1);
}

void check(const uint8_t* data, size_t size) {
    if (size > 512) return;
    std::string name;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0) name += static_cast<char>(data[i]);
    wb::TemplateInput in;
    in.fileArgument = name;
    in.reportFileName = name;
    // Every alias that puts in a name; the program word is the recorder, read by the shell
    // from the environment as typed text.
    const wb::ExpandedTemplate exp = wb::expandTemplate("\"$MIRN_FUZZ_REC\" ] ; * [", in);
    std::string expected;
    for (const std::string& a : wb::programArguments(exp.words)) expected += a + '\0';
    std::remove(g_out.c_str());
    plat::ExecOptions options;
    options.handOverTerminal = false;
    const std::string line = "cd " + plat::shellQuote(g_work) + " && " + wb::interpreterLine(exp);
    const plat::ExecResult r = plat::execShell(line, options);
    require(r.result == 0 && r.status == 0, "the shell line failed", line);
    require(readHostFile(g_out) == expected, "a name did not reach the child unchanged", line);
    require(namesIn(g_work).empty(), "the shell line made a file", line);
}

}  // namespace

const Harness kCommandHarness{"command", prepare, check};

}  // namespace mirnfuzz
