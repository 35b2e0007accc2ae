// UTF-8 validation and decoding, Windows-1252, and the conversions between the files' encodings
// and the programs' text forms.
#include "platform/textcode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace plat {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

// 0x80..0x9F of Windows-1252; the rest of the upper half is Latin-1.
constexpr char32_t k1252High[32] = {
    0x20AC, kReplacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,
};

// Unicode to CP437 for the upper half of CP437 (sorted by code point, searched by halving).
const std::vector<std::pair<char32_t, uint8_t>>& cp437Upper() {
    static const auto table = [] {
        std::vector<std::pair<char32_t, uint8_t>> t;
        for (int c = 0x80; c < 0x100; ++c)
            t.emplace_back(cp437ToUnicode(static_cast<uint8_t>(c)), static_cast<uint8_t>(c));
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// A character of source text as one CP437 byte. Control characters stay themselves: CP437's
// glyphs for 1..31 and 127 never stand for a character of a source file.
uint8_t sourceCharToCp437(char32_t u) {
    if (u < 0x80) return static_cast<uint8_t>(u);
    const auto& t = cp437Upper();
    const auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(u, uint8_t{0}));
    return it != t.end() && it->first == u ? it->second : static_cast<uint8_t>('?');
}

// Byte maps of the single-byte encodings, made once.
const std::array<uint8_t, 256>& windows1252ToCp437Table() {
    static const auto table = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(c)] = sourceCharToCp437(windows1252ToUnicode(static_cast<uint8_t>(c)));
        return t;
    }();
    return table;
}

// The UTF-8 form of every CP437 byte as the report shows it (control bytes unchanged).
struct Utf8Form {
    std::array<char, 4> bytes;   // the form, padded
    uint8_t length;
};
const std::array<Utf8Form, 256>& cp437ReportTable() {
    static const auto table = [] {
        std::array<Utf8Form, 256> t{};
        for (int c = 0; c < 256; ++c) {
            std::string s;
            if (c < 0x20 || c == 0x7F)
                s.push_back(static_cast<char>(c));
            else
                s = cp437ToUtf8(static_cast<uint8_t>(c));
            Utf8Form& f = t[static_cast<size_t>(c)];
            std::memcpy(f.bytes.data(), s.data(), s.size());
            f.length = static_cast<uint8_t>(s.size());
        }
        return t;
    }();
    return table;
}

// Unicode of a source byte in a single-byte encoding.
char32_t singleByteChar(uint8_t c, TextEncoding encoding) {
    if (c < 0x80) return c;
    return encoding == TextEncoding::Cp437 ? cp437ToUnicode(c) : windows1252ToUnicode(c);
}

}  // namespace

std::string_view sourceTextWord(SourceText s) { return s == SourceText::Cp437 ? "CP437" : "AUTO"; }
std::string_view reportTextWord(ReportText r) { return r == ReportText::Cp437 ? "CP437" : "UTF-8"; }

SourceText sourceTextFromEnvironment() {
    return getEnv(kSourceTextVar) == "CP437" ? SourceText::Cp437 : SourceText::Auto;
}
ReportText reportTextFromEnvironment() {
    return getEnv(kReportTextVar) == "CP437" ? ReportText::Cp437 : ReportText::Utf8;
}

void Utf8Validator::feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size() && !bad_; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (need_ > 0) {
            if (b < low_ || b > high_) {
                bad_ = true;
                break;
            }
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            continue;
        }
        if (b < 0x80) {
            // Runs of plain ASCII, the common case, eight bytes at a time.
            while (i + 8 < bytes.size()) {
                uint64_t x;
                std::memcpy(&x, bytes.data() + i + 1, 8);
                if ((x & 0x8080808080808080ull) != 0) break;
                i += 8;
            }
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            need_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need_ = 2;
            if (b == 0xE0) low_ = 0xA0;    // no overlong form
            if (b == 0xED) high_ = 0x9F;   // no surrogate
        } else if (b >= 0xF0 && b <= 0xF4) {
            need_ = 3;
            if (b == 0xF0) low_ = 0x90;    // no overlong form
            if (b == 0xF4) high_ = 0x8F;   // nothing above U+10FFFF
        } else {
            bad_ = true;
        }
    }
}

bool isValidUtf8(std::string_view bytes) {
    Utf8Validator v;
    v.feed(bytes);
    return v.valid();
}

TextEncoding chooseEncoding(std::string_view wholeText, SourceText setting) {
    if (setting == SourceText::Cp437) return TextEncoding::Cp437;
    return isValidUtf8(wholeText) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

TextEncoding chooseEncoding(DosFile& file, SourceText setting, int& error) {
    error = 0;
    if (setting == SourceText::Cp437) return TextEncoding::Cp437;
    Utf8Validator v;
    std::vector<char> block(65536);
    for (;;) {
        size_t got = 0;
        error = file.read(block.data(), block.size(), got);
        if (error != 0 || got == 0) break;
        v.feed(std::string_view(block.data(), got));
        if (v.broken()) break;   // nothing later can make the file valid again
    }
    if (error == 0) error = file.seek(0);
    return v.valid() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

char32_t windows1252ToUnicode(uint8_t c) {
    if (c >= 0x80 && c < 0xA0) return k1252High[c - 0x80];
    return c;
}

char32_t nextUtf8Sequence(std::string_view text, size_t& pos) {
    const auto b = static_cast<uint8_t>(text[pos]);
    int need = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    const size_t end = pos + 1 + static_cast<size_t>(need);
    if (end > text.size() || !isValidUtf8(text.substr(pos, end - pos))) {
        ++pos;
        return kReplacement;
    }
    char32_t u = b & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
    for (size_t i = pos + 1; i < end; ++i) u = (u << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
    pos = end;
    return u;
}

void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

size_t utf8Columns(std::string_view text) {
    size_t columns = 0;
    for (size_t pos = 0; pos < text.size();) {
        if (nextUtf8(text, pos) != kByteOrderMark) ++columns;
    }
    return columns;
}

bool hasHighBytes(std::string_view text) {
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        if ((x & 0x8080808080808080ull) != 0) return true;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<uint8_t>(text[i]) >= 0x80) return true;
    }
    return false;
}

bool sourceToCp437(std::string& line, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp437 || !hasHighBytes(line)) return true;
    bool kept = true;
    if (encoding == TextEncoding::Windows1252) {
        const auto& table = windows1252ToCp437Table();
        for (char& c : line) {
            const uint8_t b = table[static_cast<uint8_t>(c)];
            kept = kept && (b != '?' || c == '?');
            c = static_cast<char>(b);
        }
        return kept;
    }
    // UTF-8 never takes fewer bytes than CP437, so the line shrinks in place.
    size_t out = 0;
    for (size_t pos = 0; pos < line.size();) {
        const char32_t u = nextUtf8(line, pos);
        if (u == kByteOrderMark) continue;
        const uint8_t b = sourceCharToCp437(u);
        kept = kept && (b != '?' || u == '?');
        line[out++] = static_cast<char>(b);
    }
    line.resize(out);
    return kept;
}

void sourceToUtf8(std::string_view line, TextEncoding encoding, std::string& out) {
    out.clear();
    if (!hasHighBytes(line)) {
        out.assign(line);
        return;
    }
    if (encoding == TextEncoding::Utf8) {
        out.reserve(line.size());
        for (size_t pos = 0; pos < line.size();) {
            const size_t from = pos;
            if (nextUtf8(line, pos) != kByteOrderMark) out.append(line.substr(from, pos - from));
        }
        return;
    }
    for (char c : line) appendUtf8(out, singleByteChar(static_cast<uint8_t>(c), encoding));
}

void appendCp437AsUtf8(std::string& out, std::string_view cp437) {
    const size_t base = out.size();
    out.resize(base + cp437.size() * 3 + 1);
    out.resize(base + cp437AsUtf8Into(cp437, out.data() + base));
}

size_t cp437AsUtf8Into(std::string_view cp437, char* out) {
    const auto& table = cp437ReportTable();
    // Reports run to tens of megabytes. Plain bytes go eight at a time; a group of eight that
    // holds another byte is looked up byte by byte without a branch (every form is written
    // with four bytes, of which its length count).
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    char* to = out;
    const char* from = cp437.data();
    const size_t n = cp437.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, from + i, 8);
        if ((x & kHigh) == 0) {
            std::memcpy(to, from + i, 8);
            to += 8;
            continue;
        }
        for (size_t k = 0; k < 8; ++k) {
            const Utf8Form& f = table[static_cast<uint8_t>(from[i + k])];
            std::memcpy(to, f.bytes.data(), f.bytes.size());
            to += f.length;
        }
    }
    for (; i < n; ++i) {
        const Utf8Form& f = table[static_cast<uint8_t>(from[i])];
        std::memcpy(to, f.bytes.data(), f.bytes.size());
        to += f.length;
    }
    return static_cast<size_t>(to - out);
}

}  // namespace plat
