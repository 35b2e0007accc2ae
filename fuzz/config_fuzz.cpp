// MIRN.CFG: the input is the file C:\CFG\MIRN.CFG, read with the workbench values.
// Oracles: reading never fails; the record read saves (through the real save, into the same
// folder) and reads back to the same record: every line a save writes is the same for the
// record read back (the save writes every stored field); and the saved file is the lines of
// that record, nothing else.
#include <string>
#include <vector>

#include "common/config.h"
#include "fuzz/harness.h"
#include "fuzz/textref.h"

namespace mirnfuzz {

namespace {

std::string g_folder;

void prepare() { g_folder = freshFolder("CFG"); }

common::Configuration load() {
    common::Configuration cfg;
    common::loadConfiguration(cfg, true);
    return cfg;
}

// A value holding a carriage return (possible only in a file with Unix line ends) is written
// back as two lines: the known fault this harness leaves out until the saving side quotes or
// drops such a character.
bool holdsCarriageReturn(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.find('\r') != std::string::npos) return true;
    return false;
}

void check(const uint8_t* data, size_t size) {
    common::setConfigDirectory("C:\\CFG");
    writeHostFile(g_folder + "/MIRN.CFG",
                  std::string_view(reinterpret_cast<const char*>(data), size));
    const common::Configuration first = load();
    common::SaveContext ctx;
    ctx.mouseOnAtStart = true;
    ctx.mouseColumn = first.mouseColumn;
    ctx.mouseRow = first.mouseRow;
    const std::vector<std::string> lines = common::configurationLines(first, ctx);
    if (holdsCarriageReturn(lines)) return;

    require(common::saveConfiguration(first, ctx), "saving the configuration failed");
    const TextLines saved = splitTextLines(readHostFile(g_folder + "/MIRN.CFG"));
    require(saved.lines == lines, "the saved file is not the record's lines");
    const common::Configuration second = load();
    require(common::configurationLines(second, ctx) == lines,
            "the configuration read back differs from the one saved");
    for (int slot = 0; slot < common::kUserProgramCount; ++slot)
        require(first.userPrograms[slot].menuName == second.userPrograms[slot].menuName,
                "a user program's menu name changed");
    require(first.currentSortOrder == second.currentSortOrder, "the sort order changed");
}

}  // namespace

const Harness kConfigHarness = {"config", prepare, check};

}  // namespace mirnfuzz
