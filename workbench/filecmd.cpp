#include "workbench/filecmd.h"

#include "common/furniture.h"
#include "workbench/dialog.h"

namespace wb {

void RunFileCommand(Session& session) {
    common::ShowPrompt("File list not available.  Press any key.", true,
                       common::Colours().windowAttr);
    session.st.pendingCommand = command::None;
    RedrawScreen(session);
}

}  // namespace wb
