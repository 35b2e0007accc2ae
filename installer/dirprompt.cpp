/*
 * Asks for a directory on one screen row until a usable answer is given. It uses inputField for
 * the text and answerPrompt for Retry, Quit or Create. The directory is tested by making it
 * current, and its full name is then read back as DOS reports it. Because that test moves the
 * current drive and directory, every pass and every return calls backToStart first. An optional
 * file the directory must hold is checked next, and the answer may allow it to be created later.
 */
#include "installer/dirprompt.h"

#include "installer/input.h"
#include "platform/dos.h"
#include "platform/paths.h"

namespace mirnin {

namespace {

constexpr int kRow = 6;

// Retry (true) or Quit (ends the installer).
bool retryOrQuit(Session& session, std::string_view question) {
    // The return is always true and callers ignore it. Each one then restarts the question with
    // continue.
    if (answerPrompt(session, kRow, question, "RQ", 'R') == 'Q') session.abortQuit();
    return true;
}

}  // namespace

std::string directoryPrompt(Session& session, const DirectoryQuestion& question) {
    const int labelLength = static_cast<int>(question.label.size());
    for (;;) {
        // Undoes the directory change made by the previous pass before asking again.
        session.backToStart();
        session.clearRow(kRow);
        session.clearRow(kRow + 1);
        session.writeAt(kRow, 1, " " + question.label + " Directory: ", session.attrs().dialog);
        FieldSpec spec;
        spec.row = kRow;
        // " " + label + " Directory: " fills columns 1 to label+13, so the field starts right
        // after it and runs to column 79. For "MIRN": column 18, width 62.
        spec.col = labelLength + 14;
        spec.width = 66 - labelLength;
        spec.initial = question.initial;
        spec.replaceFirst = true;
        // The answer is upper-cased and trimmed, so an answer of only spaces counts as empty.
        const std::string answer = plat::trim(plat::upCase(inputField(session, spec)));
        if (answer.empty()) {
            retryOrQuit(session, "No directory specified.  Retry or Quit? [R/q]");
            continue;
        }
        std::string path = plat::cleanPathName(answer);
        // Making the path current tests whether it exists as a directory.
        if (plat::changeDir(path) != plat::dosError::Ok) {
            session.backToStart();
            const std::string head = "Directory " + path + " not found.  ";
            if (!question.mayCreateDir) {
                retryOrQuit(session, head + "Retry or Quit? [R/q]");
                continue;
            }
            const char choice =
                answerPrompt(session, kRow, head + "Retry, Quit or Create it? [R/q/c]", "RQC", 'R');
            if (choice == 'Q') session.abortQuit();
            if (choice == 'R') continue;
            // A created directory is returned without the required-file check.
            if (plat::makeDir(path) != plat::dosError::Ok) {
                retryOrQuit(session, "Unable to create " + path + ".  Retry or Quit? [R/q]");
                continue;
            }
            // The new directory in its full form, as DOS reports it.
            if (plat::changeDir(path) == plat::dosError::Ok) path = plat::currentDirectory();
            session.backToStart();
            return path;
        }
        // An existing directory is reported in the full form DOS gives, not as typed.
        path = plat::currentDirectory();
        session.backToStart();
        if (!question.requiredFile.empty() &&
            !plat::fileExists(plat::addBackSlash(path) + question.requiredFile)) {
            const std::string head = question.requiredFile + " not found in " + path + ".  ";
            if (!question.mayCreateFile) {
                retryOrQuit(session, head + "Retry or Quit? [R/q]");
                continue;
            }
            const char choice =
                answerPrompt(session, kRow, head + "Retry, Quit or Create one? [R/q/c]", "RQC", 'R');
            if (choice == 'Q') session.abortQuit();
            // Create falls through and returns the directory without the file.
            if (choice == 'R') continue;
        }
        return path;
    }
}

}  // namespace mirnin
