#include "checker/loader.h"

#include <algorithm>
#include <new>

#include "platform/dos.h"
#include "platform/textcode.h"
#include "platform/textlines.h"

namespace mirnck {

std::string failureMessage(LoadFailure failure, int k) {
    const std::string ks = std::to_string(k);
    switch (failure) {
    case LoadFailure::None: return "";
    case LoadFailure::NotFound: return "File not found.  Press any key.";
    case LoadFailure::NoBufferMemory:
        return "Insufficient memory for " + ks + "K line buffer.  Press any key.";
    case LoadFailure::OpenError: return "Error opening file.  Press any key.";
    case LoadFailure::Aborted: return "Analysis aborted by user.  Press any key.";
    case LoadFailure::LineTooLong:
        return "Line too long, " + ks + "K is maximum line size.  Press any key.";
    case LoadFailure::ReadError: return "Error reading file.  Press any key.";
    case LoadFailure::NoMemory: return "Insufficient memory to browse file.  Press any key.";
    case LoadFailure::CloseError: return "Error closing file.  Press any key.";
    }
    return "";
}

static int digits(uint64_t n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

int numberWidth(uint32_t lineCount) { return std::max(4, digits(lineCount)); }

int wrapWidthBase(int screenCols, uint32_t lineCount) {
    // A five-digit number still fits: rows end at column 79 with a four-digit column.
    return screenCols - std::max(0, digits(lineCount) - 5);
}

namespace {
constexpr int64_t kKeyLookBytes = 2048;
}

LoadFailure loadSource(const CheckerOptions& options, int screenCols, RowTable& table,
                       const LoadHooks& hooks) {
    plat::SearchRec rec;
    plat::FindState find;
    if (plat::findFirst(options.sourcePath, plat::attr::AnyFile, rec, find) != 0 || rec.size == 0)
        return LoadFailure::NotFound;
    const int64_t divisor = std::max<int64_t>(rec.size / 50, 1);

    std::string line;
    try {
        line.reserve(options.lineBufferSize);
    } catch (const std::bad_alloc&) {
        return LoadFailure::NoBufferMemory;
    }
    plat::DosFile file;
    if (file.open(options.sourcePath, plat::DosFile::Mode::Read) != 0) return LoadFailure::OpenError;
    if (hooks.opened) hooks.opened();
    // The whole file decides its encoding, once; the rows hold UTF-8.
    int encodingError = 0;
    const plat::TextEncoding encoding =
        plat::chooseEncoding(file, options.sourceText, encodingError);
    if (encodingError != 0) return LoadFailure::ReadError;
    std::string decoded;

    // Rows wrap at the screen width. Only a file found to hold 100,000 lines or more, whose
    // line numbers need a wider column, is read once more with a narrower wrap.
    for (int widthBase = screenCols;;) {
        table = RowTable{};
        RowLoader loader(table, options.tabSize, widthBase);
        plat::LineReader reader(file, 2048);
        int64_t bytesRead = 0;
        int64_t sinceLook = kKeyLookBytes;   // bytes (line ends counted) since the last look
        int shown = 0;
        for (;;) {
            // Each look at the keyboard is a system call: once per kKeyLookBytes of source
            // (and before the first line) answers Esc at once without a call per line.
            if (sinceLook >= kKeyLookBytes) {
                if (hooks.abortRequested && hooks.abortRequested()) return LoadFailure::Aborted;
                sinceLook = 0;
            }
            const auto status = reader.next(line, options.lineBufferSize);
            if (status == plat::LineReader::Status::End) break;
            if (status == plat::LineReader::Status::TooLong) return LoadFailure::LineTooLong;
            if (status == plat::LineReader::Status::Error) return LoadFailure::ReadError;
            bytesRead += static_cast<int64_t>(line.size());
            sinceLook += static_cast<int64_t>(line.size()) + 1;
            // Plain ASCII is the same in every encoding; only other lines are decoded.
            std::string_view text = line;
            if (plat::hasHighBytes(line)) {
                plat::sourceToUtf8(line, encoding, decoded);
                text = decoded;
            }
            if (!loader.addLine(text)) return LoadFailure::NoMemory;
            const int percent = static_cast<int>(std::min<int64_t>(2 * (bytesRead / divisor), 100));
            if (percent != shown && hooks.progress) hooks.progress(percent);
            shown = percent;
        }
        const int needed = wrapWidthBase(screenCols, table.lineCount);
        if (needed >= widthBase) break;
        widthBase = needed;
        if (file.seek(0) != 0) return LoadFailure::ReadError;
        if (hooks.progress) hooks.progress(0);
    }
    if (file.close() != 0) return LoadFailure::CloseError;
    return LoadFailure::None;
}

}  // namespace mirnck
