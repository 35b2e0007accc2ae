/*
 * Checks that the argument list is the workbench's, then decodes positions of the option string
 * into CheckerOptions. out is left unchanged unless every check passes.
 */
#include "checker/options.h"

#include <algorithm>

#include "common/product.h"

namespace mirnck {

const product::ProgramInfo kProgramInfo{
    "FILE OPTIONS",
    "The MIRN parenthesis checker. It is not a stand-alone program: the workbench MIRNWB\n"
    "starts it with the LISP file and its 20-character option string when you check a file.\n"};

bool parseCheckerArgs(const std::vector<std::string>& args, CheckerOptions& out) {
    if (args.size() != 2) return false;
    const std::string& opt = args[1];
    if (opt.size() != 20) return false;
    auto at = [&](int position) { return opt[static_cast<size_t>(position - 1)]; };
    // A non-digit at position 10 rejects the whole list; the digit is then clamped, so '0' gives 2
    // and '9' gives 8.
    if (at(10) < '0' || at(10) > '9') return false;

    CheckerOptions o;
    o.sourcePath = args[0].substr(0, 56);
    o.monochrome = at(5) == '1';
    o.tabSize = std::clamp(at(10) - '0', 2, 8);
    // For example '5' gives k 5 and a 5,120-byte buffer; a character below '1' gives 1,024 bytes,
    // and a k above 63 gives 65,520 bytes.
    o.k = static_cast<unsigned char>(at(11)) - 48;
    if (o.k < 1) o.lineBufferSize = 1024;
    else if (o.k > 63) o.lineBufferSize = 65520;
    else o.lineBufferSize = static_cast<size_t>(o.k) * 1024;
    o.mouse = at(12) == '1';
    o.lineMode = at(19) == '1';
    o.resistor = at(20) == '1';
    out = o;
    return true;
}

std::string usageText() {
    return "\n\n" + product::bannerLine() +
           "\nMIRNCK is not a stand-alone program. It must be executed by MIRNWB\n\n";
}

}  // namespace mirnck
