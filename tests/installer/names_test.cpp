// The program directory reaches the CAD program's files (the ACAD.PGP entry, the block's
// directory string, the batch file) in its DOS form: one unbroken word that names the folder
// again, whatever the host folder is called.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "installer/acadfiles.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

namespace {

TEST(InstallerNames, HostileProgramFoldersStayOneWordThatNamesTheFolder) {
    mirntest::TempDir drive;
    setenv("MIRN_DRIVE_C", drive.path().c_str(), 1);
    const char* const folders[] = {"My Tools", "a\"b", "x,y;z", "tab\there", "$(touch PWNED)",
                                   "-n", "new\nline", "C: D:\\x"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(drive.file(folder));
        const std::string dir = "C:\\" + plat::dosNameOf(drive.path(), folder);
        for (unsigned char c : dir)
            EXPECT_TRUE(c > ' ' && std::string("\"*+,;<=>?[]|").find(char(c)) == std::string::npos)
                << dir;
        auto host = plat::toHostPath(dir);
        ASSERT_TRUE(host);
        EXPECT_TRUE(std::filesystem::equivalent(*host, drive.file(folder))) << *host;
        EXPECT_EQ(mirnin::pgpEntryLine(dir, 1), "MIRN!," + dir + "\\MIRNWB,1,,0");
        EXPECT_EQ(mirnin::batchText(dir), "@echo off\r\n" + dir + "\\MIRNWB %1");
        std::string slashed = dir + "/";
        for (char& c : slashed)
            if (c == '\\') c = '/';
        EXPECT_EQ(mirnin::blockLines({}, dir)[2],
                  "(SETQ MIRND \"" + slashed + "\") ;MIRN directory");
    }
    unsetenv("MIRN_DRIVE_C");
}

}  // namespace
