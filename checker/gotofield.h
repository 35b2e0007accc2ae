// The Go-to line number field: 8 columns of digits with insert and overwrite.
#pragma once
#include <string>

#include "checker/input.h"

namespace mirnck {

struct GotoField {
    static constexpr int kWidth = 8;
    std::string text;
    int pos = 0;           // characters before the cursor, 0..8
    bool insert = false;   // kept from one prompt to the next by the caller

    enum class Result { Continue, Enter, Cancel };
    // Applies one key. Returns Continue while the prompt stays open.
    Result apply(const CheckerKey& key);
};

// The field's value as a line number: trimmed, decimal, at least 1; 0 when cancelled.
long long gotoValue(const std::string& text);

}  // namespace mirnck
