// Writes MIRNWB.PIF, the program information file that lets a multitasking DOS host run the
// workbench: the basic DOS section, the extension header that names it, and the 386-enhanced
// section. Usage: makepif <output file>.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

class Image {
public:
    explicit Image(size_t size) : bytes_(size, 0) {}
    void byte(size_t at, uint8_t v) { bytes_.at(at) = v; }
    void word(size_t at, uint16_t v) {
        byte(at, static_cast<uint8_t>(v & 0xFF));
        byte(at + 1, static_cast<uint8_t>(v >> 8));
    }
    void dword(size_t at, uint32_t v) {
        word(at, static_cast<uint16_t>(v & 0xFFFF));
        word(at + 2, static_cast<uint16_t>(v >> 16));
    }
    // Text in a fixed field, the rest filled with `fill`.
    void text(size_t at, size_t width, std::string_view s, uint8_t fill) {
        for (size_t i = 0; i < width; ++i)
            byte(at + i, i < s.size() ? static_cast<uint8_t>(s[i]) : fill);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Layout of the file.
constexpr size_t kBasic = 0x000, kBasicSize = 0x171;
constexpr size_t kHeaderSize = 22;
constexpr size_t kHeaderBasic = kBasic + kBasicSize;            // "MICROSOFT PIFEX"
constexpr size_t kHeader386 = kHeaderBasic + kHeaderSize;       // "WINDOWS 386 3.0"
constexpr size_t k386 = kHeader386 + kHeaderSize, k386Size = 0x68;
constexpr size_t kTotal = k386 + k386Size;

void header(Image& pif, size_t at, std::string_view signature, uint16_t next, uint16_t data,
            uint16_t size) {
    pif.text(at, 16, signature, 0);
    pif.word(at + 16, next);
    pif.word(at + 18, data);
    pif.word(at + 20, size);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makepif <output>\n");
        return 2;
    }
    Image pif(kTotal);
    // Basic DOS section.
    pif.text(0x02, 30, "MIRN Workbench", ' ');
    pif.word(0x20, 640);                 // memory wanted at most, KB
    pif.word(0x22, 450);                 // memory required, KB
    pif.text(0x24, 63, "MIRNWB.EXE", 0);
    pif.byte(0x63, 0x10);                // close the window on exit
    pif.text(0x65, 64, "", 0);           // start-up directory: the program's own
    pif.text(0xA5, 64, "", 0);           // no parameters
    pif.byte(0xE5, 0x7F);                // text mode
    pif.byte(0xE6, 1);                   // one video page
    pif.byte(0xE7, 0x00);                // first interrupt vector
    pif.byte(0xE8, 0xFF);                // last interrupt vector
    pif.byte(0xE9, 25);                  // rows
    pif.byte(0xEA, 80);                  // columns
    pif.word(0xED, 7);                   // system memory
    pif.byte(0x16F, 0x00);
    pif.byte(0x170, 0x00);
    uint8_t sum = 0;
    for (size_t i = 0x02; i < kBasicSize; ++i) sum = static_cast<uint8_t>(sum + pif.bytes()[i]);
    pif.byte(0x01, sum);

    header(pif, kHeaderBasic, "MICROSOFT PIFEX", static_cast<uint16_t>(kHeader386), kBasic,
           static_cast<uint16_t>(kBasicSize));
    header(pif, kHeader386, "WINDOWS 386 3.0", 0xFFFF, static_cast<uint16_t>(k386),
           static_cast<uint16_t>(k386Size));
    // 386-enhanced section: memory in KB, priorities, expanded and extended memory limits.
    pif.word(k386 + 0x00, 450);          // conventional memory required
    pif.word(k386 + 0x02, 640);          // conventional memory desired
    pif.word(k386 + 0x04, 100);          // foreground priority
    pif.word(k386 + 0x06, 50);           // background priority
    pif.word(k386 + 0x08, 1024);         // EMS limit (the swapper may use it)
    pif.word(k386 + 0x0A, 0);            // EMS required
    pif.word(k386 + 0x0C, 1024);         // XMS limit
    pif.word(k386 + 0x0E, 0);            // XMS required
    pif.dword(k386 + 0x10, 0x00000008);  // full screen
    pif.dword(k386 + 0x14, 0x0000001F);  // text mode video, ports monitored
    pif.text(k386 + 0x28, 64, "", 0);    // no parameters

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(pif.bytes().data(), 1, pif.bytes().size(), f) ==
                    pif.bytes().size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
