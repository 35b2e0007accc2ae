// String and path helpers of the text-mode kit.
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace plat {

namespace {

// Both slashes count as separators here; ':' is not one, so callers that also stop at a drive
// colon check it themselves.
bool isSep(char c) { return c == '\\' || c == '/'; }

// Start of the file name part: after the last '\', '/' or ':'.
size_t fileNameStart(std::string_view path) {
    // Because ':' is searched as well, "C:FILE" gives 2. A path with none of the three characters
    // gives 0, so the whole text is the file name part.
    size_t p = path.find_last_of("\\/:");
    return p == std::string_view::npos ? 0 : p + 1;
}

// Position of the extension dot of the file name part, npos when none.
size_t extensionDot(std::string_view path) {
    // The last dot anywhere in the path is taken. A dot before the name start belongs to a
    // directory and is rejected: "C:\A.B\NAME" has its dot at 4 and its name start at 7, so there
    // is no extension.
    size_t start = fileNameStart(path);
    size_t dot = path.rfind('.');
    return (dot == std::string_view::npos || dot < start) ? std::string_view::npos : dot;
}

// Cuts one path part to eight characters of name and three of extension. "." and ".." and a
// trailing dot (which stops a default extension being added) survive.
std::string cutPart(std::string_view part) {
    // The first dot splits name from extension. "LONGFILENAME.EXE" gives "LONGFILE.EXE". ".."
    // gives "" + "." + "." and so stays "..". "NAME." keeps its dot with an empty extension. An
    // empty part gives "".
    size_t dot = part.find('.');
    if (dot == std::string_view::npos) return std::string(part.substr(0, 8));
    std::string out(part.substr(0, std::min<size_t>(dot, 8)));
    out += '.';
    out += part.substr(dot + 1, 3);
    return out;
}

}  // namespace

uint8_t upCase(uint8_t c) {
    // Subtracting 32 maps 'a'..'z' onto 'A'..'Z'. Any byte not listed, including upper-case
    // letters and CP437 bytes without an upper form, comes back unchanged.
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    switch (c) {   // the CP437 letters whose upper-case form is in the code page
        case 0x81: return 0x9A;   // u umlaut
        case 0x82: return 0x90;   // e acute
        case 0x84: return 0x8E;   // a umlaut
        case 0x86: return 0x8F;   // a ring
        case 0x87: return 0x80;   // c cedilla
        case 0x91: return 0x92;   // ae
        case 0x94: return 0x99;   // o umlaut
        case 0xA4: return 0xA5;   // n tilde
        default: return c;
    }
}

std::string upCase(std::string_view s) {
    std::string out(s);
    // Each char goes through uint8_t, so a byte of 0x80 or more reaches the table as a CP437 code
    // rather than as a negative value.
    for (char& c : out) c = char(upCase(uint8_t(c)));
    return out;
}

std::string justFileName(std::string_view path) {
    // When the path ends in a separator or a colon, the start is the size, and the result is "".
    return std::string(path.substr(fileNameStart(path)));
}

std::vector<std::string> splitFolderList(std::string_view list, std::string_view separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The condition is <= so that the piece after the last separator is still taken. For "A;;B;"
    // with ";" the parts are "A" and "B": the empty pieces fail end > start, and start ends one
    // past the size.
    while (start <= list.size()) {
        size_t end = list.find_first_of(separators, start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) parts.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string justPathName(std::string_view path) {
    size_t start = fileNameStart(path);
    // With no separator and no colon, there is no directory part.
    if (start == 0) return {};
    if (path[start - 1] == ':') return std::string(path.substr(0, start));   // "C:FILE"
    // start - 1 is the last separator. A root ("\", "C:\") keeps it; any other directory
    // part is given without it.
    size_t sep = start - 1;
    // A sep of 0 is a leading root such as "\X" or "/X". A sep of 2 after a colon is "C:\X". Both
    // keep the separator, so the result still names the root.
    if (sep == 0 || (sep == 2 && path[1] == ':')) return std::string(path.substr(0, sep + 1));
    return std::string(path.substr(0, sep));
}

std::string justName(std::string_view path) {
    size_t start = fileNameStart(path);
    size_t dot = extensionDot(path);
    // The length is dot - start. Without an extension, npos takes the rest of the name. ".PROFILE"
    // has its dot at the name start and so gives "".
    return std::string(path.substr(start, dot == std::string_view::npos ? std::string_view::npos
                                                                        : dot - start));
}

std::string justExtension(std::string_view path) {
    size_t dot = extensionDot(path);
    // The dot itself is skipped, so "NAME." gives "".
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string addBackSlash(std::string_view dir) {
    std::string out(dir);
    // A trailing ':' gets nothing added, so "C:" stays drive-relative instead of becoming the root
    // "C:\".
    if (!out.empty() && !isSep(out.back()) && out.back() != ':') out += '\\';
    return out;
}

std::string defaultExtension(std::string_view path, std::string_view ext) {
    std::string out(path);
    // A trailing dot counts as an extension here, so "NAME." is returned as is. This is how such a
    // name keeps cutPart's dot and refuses a default extension.
    if (extensionDot(path) == std::string_view::npos) {
        out += '.';
        out += ext;
    }
    return out;
}

std::string forceExtension(std::string_view path, std::string_view ext) {
    size_t dot = extensionDot(path);
    // With no extension, dot is npos and the whole path is kept. "A.B\C" with "TXT" gives
    // "A.B\C.TXT".
    std::string out(path.substr(0, dot));
    out += '.';
    out += ext;
    return out;
}

std::string cleanPathName(std::string_view path) {
    std::string s(path);
    // Slashes are turned into backslashes first, so a mixed pair such as "/\" also counts as
    // doubled below.
    std::replace(s.begin(), s.end(), '/', '\\');
    // Doubled backslashes become one, except a run right after a drive colon.
    std::string joined;
    joined.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash is dropped when the previous kept one is a backslash. The exception is the
        // second character after a colon, so "C:\\\X" becomes "C:\\X": at most two survive there.
        if (s[i] == '\\' && !joined.empty() && joined.back() == '\\') {
            bool afterDriveColon = joined.size() >= 2 && joined[joined.size() - 2] == ':';
            if (!afterDriveColon) continue;
        }
        joined += s[i];
    }
    // Every part cut to 8.3.
    std::string out;
    out.reserve(joined.size());
    size_t i = 0;
    // The condition is <= so that the part after the last separator is cut too. Each '\' or ':' is
    // copied back after its part. "C:\UTILS\LONGFILENAME.EXE" splits into "C", "", "UTILS" and
    // "LONGFILENAME.EXE", and is rebuilt as "C:\UTILS\LONGFILE.EXE".
    while (i <= joined.size()) {
        size_t end = joined.find_first_of("\\:", i);
        if (end == std::string::npos) end = joined.size();
        out += cutPart(std::string_view(joined).substr(i, end - i));
        if (end < joined.size()) out += joined[end];
        i = end + 1;
    }
    return out;
}

std::string padRight(std::string_view s, size_t width, char fill) {
    std::string out(s);
    // A longer text is returned whole; padCut cuts it first.
    if (out.size() < width) out.append(width - out.size(), fill);
    return out;
}

std::string padLeft(std::string_view s, size_t width, char fill) {
    // This early return keeps width - s.size() from wrapping round when the text is already wider.
    if (s.size() >= width) return std::string(s);
    return std::string(width - s.size(), fill) + std::string(s);
}

std::string padCut(std::string_view s, size_t width, char fill) {
    return padRight(s.substr(0, width), width, fill);
}

namespace {
// The uint8_t cast keeps CP437 bytes of 0x80 or more from counting as control characters where
// char is signed.
bool isBlankOrControl(char c) { return uint8_t(c) <= ' '; }
}

std::string trimLeading(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlankOrControl(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string trimTrailing(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && isBlankOrControl(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) { return trimLeading(trimTrailing(s)); }

std::string charString(char c, size_t count) { return std::string(count, c); }

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

std::string longToString(long long value) { return std::to_string(value); }

std::string longToStringWidth(long long value, int width) {
    // A negative width counts as 0, which means no padding. A value of -5 with width 4 gives "
    // -5".
    return padLeft(std::to_string(value), width < 0 ? 0 : size_t(width));
}

bool parseLong(std::string_view s, long long& out) {
    // Texts over 30 characters are refused before any parsing, even when they are only leading
    // zeros.
    if (s.empty() || s.size() > 30) return false;
    std::string text(s);
    // Only digits may follow the one optional sign. A bare sign, blanks and any other character
    // fail here, so strtoll's own skipping of leading white space never applies.
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    // errno is cleared because strtoll only sets it on failure. ERANGE then means the digits are
    // outside the long long range.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') return false;
    // out is written only on success; on every failure it keeps its old value.
    out = v;
    return true;
}

bool parseInt16(std::string_view s, int16_t& out) {
    long long v = 0;
    if (!parseLong(s, v)) return false;
    // The 16-bit range is -32768..32767. "40000" parses as a long long but is refused here, and
    // out is left unchanged.
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        return false;
    out = int16_t(v);
    return true;
}

}  // namespace plat
