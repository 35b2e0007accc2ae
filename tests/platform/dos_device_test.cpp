// Printer and other devices opened as files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/dos.h"
#include "tests/support/harness.h"

using namespace plat;
using mirntest::TempDir;

namespace {

class Devices : public ::testing::Test {
protected:
    // The device variables are cleared before and after each test, so no setting from the
    // environment or another test reaches a test. PATH is saved because some tests point it at the
    // temporary folder.
    void SetUp() override {
        for (const char* v : {"MIRN_PRN", "MIRN_LPT1", "MIRN_LPT2", "MIRN_COM1", "MIRN_COM2"})
            unsetenv(v);
        const char* p = std::getenv("PATH");
        // An unset PATH is saved as an empty string, so TearDown sets it empty rather than
        // unsetting it.
        oldPath = p ? p : "";
    }
    void TearDown() override {
        for (const char* v : {"MIRN_PRN", "MIRN_LPT1", "MIRN_LPT2", "MIRN_COM1", "MIRN_COM2"})
            unsetenv(v);
        setenv("PATH", oldPath.c_str(), 1);
    }
    TempDir dir;
    std::string oldPath;
};

TEST_F(Devices, PrinterPointedAtAFileReceivesTheBytes) {
    std::string out = dir.file("printer.out");
    setenv("MIRN_LPT1", out.c_str(), 1);
    // A device name is still the device under a drive, a folder or an extension, and PRN reaches
    // the LPT1 setting.
    for (const char* name : {"LPT1", "PRN", "c:\\lisp\\lpt1.txt"}) {   // PRN is LPT1
        DosFile f;
        ASSERT_EQ(f.open(name, DosFile::Mode::Write), 0) << name;
        EXPECT_TRUE(f.isDevice());
        EXPECT_FALSE(f.createdOrTruncated());
        // The explicit length keeps the escape, carriage return, line feed and form feed bytes
        // exactly as given.
        EXPECT_EQ(f.write(std::string("\x1B@page\r\n\f", 9)), 0);
        EXPECT_EQ(f.close(), 0);
    }
    std::string once("\x1B@page\r\n\f", 9);
    // Three opens give three copies in order, so opening the device never truncates its target
    // file.
    EXPECT_EQ(mirntest::readFile(out), once + once + once);
}

TEST_F(Devices, PrinterPipeReceivesTheBytes) {
    std::string out = dir.file("piped.out");
    // A value starting with '|' is run as a shell command that gets the written bytes on its
    // input.
    setenv("MIRN_LPT2", ("|cat > '" + out + "'").c_str(), 1);
    DosFile f;
    ASSERT_EQ(f.open("LPT2", DosFile::Mode::Write), 0);
    EXPECT_EQ(f.write("report line\r\n"), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(mirntest::readFile(out), "report line\r\n");
}

TEST_F(Devices, FailingPrinterCommandIsNotReady) {
    setenv("MIRN_LPT1", "|exit 3", 1);
    DosFile f;
    ASSERT_EQ(f.open("LPT1", DosFile::Mode::Write), 0);
    // More than a pipe holds, so the write meets the reader's end whatever the timing.
    std::string page(256 * 1024, 'x');
    EXPECT_EQ(f.write(page), dosError::PrinterNotReady);
    // The failure stays on the file: result() and close() report the same error as the write.
    EXPECT_EQ(f.result(), dosError::PrinterNotReady);
    EXPECT_EQ(f.close(), dosError::PrinterNotReady);

    // A command that takes everything and then fails is reported when the device is closed.
    setenv("MIRN_LPT1", "|cat >/dev/null; exit 1", 1);
    // The same DosFile is opened again after the failed close.
    ASSERT_EQ(f.open("PRN", DosFile::Mode::Write), 0);
    EXPECT_EQ(f.write("abc"), 0);
    EXPECT_EQ(f.close(), dosError::PrinterNotReady);
}

TEST_F(Devices, UnconfiguredOrUnreachableDevicesAreNotReady) {
    // PATH names only the empty temporary folder.
    setenv("PATH", dir.path().c_str(), 1);   // no lp to fall back on
    DosFile f;
    EXPECT_EQ(f.open("PRN", DosFile::Mode::Write), dosError::PrinterNotReady);
    // A refused open leaves the file closed.
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.open("LPT2", DosFile::Mode::Append), dosError::PrinterNotReady);
    // The unconfigured serial port reports DeviceWriteFault, unlike the printers' PrinterNotReady.
    EXPECT_EQ(f.open("COM1", DosFile::Mode::Write), dosError::DeviceWriteFault);
    // A FIFO without a reader: not ready at once, never a hang.
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    setenv("MIRN_LPT1", fifo.c_str(), 1);
    EXPECT_EQ(f.open("LPT1", DosFile::Mode::Write), dosError::PrinterNotReady);
    // A target inside a folder that does not exist.
    setenv("MIRN_COM2", dir.file("no/such/folder").c_str(), 1);
    EXPECT_EQ(f.open("COM2", DosFile::Mode::Write), dosError::DeviceWriteFault);
}

TEST_F(Devices, LpIsTheDefaultPrinterWhenItExists) {
    // A shell script named lp in the temporary folder, placed first on PATH, stands as the
    // printer. /usr/bin and /bin stay on PATH so sh and cat can run.
    std::string out = dir.file("lp.out");
    std::string lp = dir.file("lp");
    ASSERT_TRUE(mirntest::writeFile(lp, "#!/bin/sh\ncat > '" + out + "'\n"));
    ASSERT_EQ(chmod(lp.c_str(), 0755), 0);
    setenv("PATH", (dir.path() + ":/usr/bin:/bin").c_str(), 1);
    DosFile f;
    ASSERT_EQ(f.open("PRN", DosFile::Mode::Write), 0);
    EXPECT_EQ(f.write("to lp"), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(mirntest::readFile(out), "to lp");
}

TEST_F(Devices, NulSwallowsEverything) {
    DosFile f;
    ASSERT_EQ(f.open("NUL", DosFile::Mode::Write), 0);
    EXPECT_TRUE(f.isDevice());
    EXPECT_EQ(f.write("gone"), 0);
    EXPECT_EQ(f.close(), 0);
    // NUL opens only for writing here; a read is FileNotFound.
    EXPECT_EQ(f.open("NUL", DosFile::Mode::Read), dosError::FileNotFound);
}

}  // namespace
