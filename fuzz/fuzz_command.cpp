// Fuzzes command building: a file name (the input, NUL bytes dropped) is put into a template
// for the command interpreter and run through a real "sh -c". The oracle: the child receives
// exactly the arguments the argument vector of a directly started program would hold (each
// name one argument, unchanged), and the shell ran nothing else (its folder stays empty).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/exec.h"
#include "workbench/childcmd.h"
#include "workbench/template.h"

namespace {

struct Sandbox {
    std::string dir, out, recorder;
    Sandbox() {
        char tmpl[] = "/tmp/mirnfuzzcmd.XXXXXX";
        dir = mkdtemp(tmpl);
        out = dir + "/out";
        recorder = dir + "/rec";
        FILE* f = std::fopen(recorder.c_str(), "w");
        std::fputs("#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > \"$MIRN_FUZZ_OUT\"\n", f);
        std::fclose(f);
        chmod(recorder.c_str(), 0755);
        setenv("MIRN_FUZZ_OUT", out.c_str(), 1);
        setenv("COMSPEC", "/bin/sh", 1);
        setenv("MIRN_DRIVE_C", (dir + "/c").c_str(), 1);
        mkdir((dir + "/c").c_str(), 0755);
        mkdir((dir + "/work").c_str(), 0755);
        if (chdir((dir + "/work").c_str()) != 0) std::abort();
    }
};

bool workFolderEmpty(const std::string& dir) {
    DIR* d = opendir((dir + "/work").c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") empty = false;
    closedir(d);
    return empty;
}

std::string readAll(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sandbox box;
    if (size > 512) return 0;
    std::string name;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0) name += static_cast<char>(data[i]);
    wb::TemplateInput in;
    in.fileArgument = name;
    in.reportFileName = name;
    // The typed program word is the recorder, read by the shell from the environment.
    const std::string templ = "\"$MIRN_FUZZ_REC\" ] ; * [";
    setenv("MIRN_FUZZ_REC", box.recorder.c_str(), 1);
    wb::ExpandedTemplate exp = wb::ExpandTemplate(templ, in);
    std::string expected;
    for (const std::string& a : wb::ProgramArguments(exp.words)) expected += a + '\0';
    std::remove(box.out.c_str());
    plat::ExecOptions options;
    options.handOverTerminal = false;
    plat::ExecResult r = plat::execShell(wb::InterpreterLine(exp), options);
    if (r.result != 0 || r.status != 0) std::abort();
    if (readAll(box.out) != expected) std::abort();
    if (!workFolderEmpty(box.dir)) std::abort();
    return 0;
}
