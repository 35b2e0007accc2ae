#include "installer/dirprompt.h"

#include "installer/input.h"
#include "platform/dos.h"
#include "platform/paths.h"

namespace mirnin {

namespace {

constexpr int kRow = 6;

// Retry (true) or Quit (ends the installer).
bool RetryOrQuit(Session& session, std::string_view question) {
    if (AnswerPrompt(session, kRow, question, "RQ", 'R') == 'Q') session.AbortQuit();
    return true;
}

}  // namespace

std::string DirectoryPrompt(Session& session, const DirectoryQuestion& question) {
    const int labelLength = static_cast<int>(question.label.size());
    for (;;) {
        session.BackToStart();
        session.ClearRow(kRow);
        session.ClearRow(kRow + 1);
        session.WriteAt(kRow, 1, " " + question.label + " Directory: ", session.attrs().dialog);
        FieldSpec spec;
        spec.row = kRow;
        spec.col = labelLength + 14;
        spec.width = 66 - labelLength;
        spec.initial = question.initial;
        spec.replaceFirst = true;
        const std::string answer = plat::trim(plat::upCase(InputField(session, spec)));
        if (answer.empty()) {
            RetryOrQuit(session, "No directory specified.  Retry or Quit? [R/q]");
            continue;
        }
        std::string path = plat::cleanPathName(answer);
        if (plat::changeDir(path) != plat::dosError::Ok) {
            session.BackToStart();
            const std::string head = "Directory " + path + " not found.  ";
            if (!question.mayCreateDir) {
                RetryOrQuit(session, head + "Retry or Quit? [R/q]");
                continue;
            }
            const char choice =
                AnswerPrompt(session, kRow, head + "Retry, Quit or Create it? [R/q/c]", "RQC", 'R');
            if (choice == 'Q') session.AbortQuit();
            if (choice == 'R') continue;
            if (plat::makeDir(path) != plat::dosError::Ok) {
                RetryOrQuit(session, "Unable to create " + path + ".  Retry or Quit? [R/q]");
                continue;
            }
            // The new directory in its full form, as DOS reports it.
            if (plat::changeDir(path) == plat::dosError::Ok) path = plat::currentDirectory();
            session.BackToStart();
            return path;
        }
        path = plat::currentDirectory();
        session.BackToStart();
        if (!question.requiredFile.empty() &&
            !plat::fileExists(plat::addBackSlash(path) + question.requiredFile)) {
            const std::string head = question.requiredFile + " not found in " + path + ".  ";
            if (!question.mayCreateFile) {
                RetryOrQuit(session, head + "Retry or Quit? [R/q]");
                continue;
            }
            const char choice =
                AnswerPrompt(session, kRow, head + "Retry, Quit or Create one? [R/q/c]", "RQC", 'R');
            if (choice == 'Q') session.AbortQuit();
            if (choice == 'R') continue;
        }
        return path;
    }
}

}  // namespace mirnin
