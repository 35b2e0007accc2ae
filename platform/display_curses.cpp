#include "platform/display.h"

namespace plat {

std::unique_ptr<Display> openCursesDisplay(std::string& message) {
    message = "the terminal display is not built yet; set MIRN_DISPLAY=headless";
    return nullptr;
}

}  // namespace plat
