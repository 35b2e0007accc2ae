// MIRNCK: loads one LISP file as display rows with parenthesis counts and shows it with the
// nesting depth made visible. Started by the workbench only.
#include <cstdio>
#include <string>
#include <vector>

#include "checker/attrs.h"
#include "checker/browse.h"
#include "checker/handoff.h"
#include "checker/input.h"
#include "checker/loader.h"
#include "checker/loadscreen.h"
#include "checker/options.h"
#include "common/product.h"
#include "platform/dos.h"
#include "platform/statedirs.h"
#include "platform/terminal.h"

namespace {

// Every failure ends the same way: the message on the bottom row, a key, exit code 255.
[[noreturn]] void fail(plat::Terminal& terminal, const mirnck::CheckerAttrs& attrs,
                       const std::string& message, bool loaded) {
    plat::Screen& screen = terminal.screen();
    const int col = mirnck::showMessage(screen, attrs, message);
    screen.setCursor(screen.rows(), col);
    screen.setCursorShape(plat::kCursorNormal);
    terminal.readKey();
    screen.setCursorShape(plat::kCursorHidden);
    screen.setCursor(1, 1);
    if (loaded) screen.clear(0x07);
    plat::exitProgram(255);
}

}  // namespace

int main(int argc, char** argv) {
    const product::InfoAnswer info =
        product::answerInfoArguments(argc, argv, mirnck::kProgramInfo);
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);
    const std::vector<std::string> args = plat::programArguments(argc, argv);
    mirnck::CheckerOptions options;
    if (!mirnck::parseCheckerArgs(args, options)) {
        const std::string usage = mirnck::usageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return 1;
    }
    options.sourceText = plat::sourceTextFromEnvironment();

    plat::Terminal& terminal = plat::Terminal::get();
    plat::Screen& screen = terminal.screen();
    const bool mono = mirnck::useMonochrome(options.monochrome, terminal.videoMode());
    const mirnck::CheckerAttrs attrs = mirnck::makeAttrs(mono, options.resistor);
    if (options.mouse) terminal.mouseInit();

    mirnck::LoadHooks hooks;
    hooks.opened = [&] {
        screen.setCursorShape(plat::kCursorHidden);
        mirnck::paintLoadingScreen(screen, attrs, options.sourcePath);
        terminal.update();
    };
    hooks.abortRequested = [&] {
        while (terminal.keyPressed()) {
            if (mirnck::mapKey(terminal.readKey()).code == mirnck::code::Esc) return true;
        }
        return false;
    };
    hooks.progress = [&](int percent) {
        mirnck::showPercent(screen, percent);
        terminal.update();
    };

    mirnck::RowTable table;
    const mirnck::LoadFailure failure = mirnck::loadSource(options, screen.cols(), table, hooks);
    if (failure != mirnck::LoadFailure::None) {
        fail(terminal, attrs, mirnck::failureMessage(failure, options.k),
             failure == mirnck::LoadFailure::CloseError);
    }

    // The hand-off file lies where the workbench looks for it: the program directory, or the
    // user's run-time folder when that is not writable.
    const plat::StateFolder folder = plat::stateDirectory(plat::programDirectory());
    const std::string dir = folder.dir.empty() ? plat::programDirectory() : folder.dir;
    mirnck::Browser browser(terminal, table, options, attrs, mono, dir + mirnck::kHandoffName);
    browser.run();
}
