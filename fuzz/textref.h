// A plain reference of the system's text-line rule, written apart from the platform's line
// reader so that the harnesses can hold the reader and its users to the rule: the first line
// end decides (a carriage return, alone or with a line feed, makes a DOS file in which a lone
// line feed is an ordinary character; a lone line feed makes a Unix file in which a carriage
// return just before a line feed belongs to the line end); a Ctrl-Z that opens a line ends
// the file; Ctrl-Z bytes that end a last line without a line end are dropped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mirnfuzz {

enum class TextKind { Unknown, Dos, Unix };

struct TextLines {
    TextKind kind = TextKind::Unknown;
    std::vector<std::string> lines;
};

TextLines splitTextLines(std::string_view bytes);

// Whether some line holds a carriage return (possible only in a Unix file): written back
// with CR LF line ends, such a line reads back as two.
bool holdsCarriageReturn(const TextLines& text);
// Whether some line holds a carriage return or a line feed (a lone line feed is part of a
// line in a DOS file): written back as the first line of a file with CR LF line ends, such a
// line makes the file read as a Unix file, every line feed then ending a line.
bool holdsLineEndByte(const TextLines& text);

}  // namespace mirnfuzz
