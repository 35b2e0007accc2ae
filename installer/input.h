// The installer's questions: the one-line input field, one-letter answer prompts and the
// number prompt.
#pragma once
#include <string>
#include <string_view>

#include "installer/session.h"

namespace mirnin {

struct FieldSpec {
    int row = 1, col = 1;
    int width = 1;
    std::string initial;
    bool replaceFirst = false;   // the first printable key replaces the initial text
    bool digitsOnly = false;
};

// Edits the field until Enter; returns the text trimmed at both ends.
std::string inputField(Session& session, const FieldSpec& spec);

// " " + question at column 1 of the row, a one-character field after it; asks again until
// the letter (upper-cased; empty gives the default) is one of the allowed letters.
char answerPrompt(Session& session, int row, std::string_view question,
                  std::string_view letters, char defaultLetter);

// A digit-only field after " " + prompt; asks again until the number lies in lo..hi.
long long numberPrompt(Session& session, int row, std::string_view prompt, int width,
                       long long value, long long lo, long long hi);

}  // namespace mirnin
