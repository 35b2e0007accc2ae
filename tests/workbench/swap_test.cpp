#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/privatefile.h"
#include "tests/support/harness.h"
#include "workbench/swap/swap.h"

namespace {

std::string dosDir(const mirntest::TempDir& dir) {
    std::string dos = *plat::toDosPath(dir.path());
    return dos.back() == '\\' ? dos : dos + '\\';
}

TEST(Swap, FileNameCountsOnPastExistingFiles) {
    mirntest::TempDir dir;
    EXPECT_EQ(wb::chooseSwapFileName(dosDir(dir)), "MIRN0000.$$$");
    mirntest::writeFile(dir.file("MIRN0000.$$$"), "");
    mirntest::writeFile(dir.file("MIRN0001.$$$"), "");
    EXPECT_EQ(wb::chooseSwapFileName(dosDir(dir)), "MIRN0002.$$$");
}

// Links under swap file names, dangling or not, are passed over like files: the swap file is
// created exclusively and would fail on them ("Unable to allocate swap space").
TEST(Swap, FileNamePassesOverLinks) {
    mirntest::TempDir dir, elsewhere;
    mirntest::writeFile(elsewhere.file("victim"), "victim");
    ASSERT_EQ(::symlink("/nonexistent/swap", dir.file("MIRN0000.$$$").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.file("victim").c_str(), dir.file("mirn0001.$$$").c_str()), 0);
    const std::string name = wb::chooseSwapFileName(dosDir(dir));
    EXPECT_EQ(name, "MIRN0002.$$$");
    wb::setSwapTarget('D');
    ASSERT_TRUE(wb::prepareSwap(dosDir(dir) + name, 4096));
    wb::swapCleanUp();
    EXPECT_EQ(mirntest::readFile(elsewhere.file("victim")), "victim");
}

TEST(Swap, PreparedFileIsPrivateHeldAndDeletedAtCleanUp) {
    mirntest::TempDir dir;
    wb::setSwapTarget('X');   // no XMS here: the disk is used
    ASSERT_TRUE(wb::prepareSwap(dosDir(dir) + "MIRN0000.$$$", 4096));
    EXPECT_EQ(wb::swapTargetInUse(), wb::SwapTargetKind::Disk);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("MIRN0000.$$$").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(wb::prepareSwap(dosDir(dir) + "MIRN0001.$$$", 4096));   // once only
    wb::swapCleanUp();
    EXPECT_FALSE(mirntest::fileExists(dir.file("MIRN0000.$$$")));
    EXPECT_EQ(wb::swapTargetInUse(), wb::SwapTargetKind::None);
}

TEST(Swap, RefusesTooLittleSpaceAnExistingNameAndANonPositiveSize) {
    mirntest::TempDir dir;
    wb::setSwapTarget('D');
    EXPECT_FALSE(wb::prepareSwap(dosDir(dir) + "MIRN0000.$$$", 0));
    long long freeBytes = plat::diskFree(dosDir(dir)[0]);
    ASSERT_GT(freeBytes, 0);
    EXPECT_FALSE(wb::prepareSwap(dosDir(dir) + "MIRN0000.$$$", freeBytes * 2));
    EXPECT_FALSE(mirntest::fileExists(dir.file("MIRN0000.$$$")));
    mirntest::writeFile(dir.file("MIRN0000.$$$"), "old");
    EXPECT_FALSE(wb::prepareSwap(dosDir(dir) + "MIRN0000.$$$", 4096));
    EXPECT_EQ(mirntest::readFile(dir.file("MIRN0000.$$$")), "old");
    EXPECT_FALSE(wb::prepareSwap("", 4096));
}

TEST(Swap, NothingRunsWithoutAReservedTarget) {
    EXPECT_EQ(wb::execSwapped(wb::ChildCommand::toolkit("C:\\BIN\\TRUE.EXE", "")), 1);
}

TEST(Swap, RunsAChildAndReportsItsExitStatus) {
    mirntest::TempDir dir;
    ::setenv("MIRN_DISPLAY", "headless", 1);   // the child is handed the (headless) display
    ASSERT_TRUE(wb::prepareSwap(dosDir(dir) + "MIRN0000.$$$", 4096));
    wb::setSwapMessages(false);
    EXPECT_EQ(wb::execSwapped(wb::ChildCommand::interpreter("exit 3")), 0);
    EXPECT_EQ(wb::childExitStatus() & 0xFF, 3);
    EXPECT_NE(wb::execSwapped(wb::ChildCommand::external("C:\\NO\\SUCH\\PROGRAM.EXE", {})), 0);
    wb::swapCleanUp();
}

}  // namespace

// The size to swap is memory in use, not reserved address space: a large reservation that is
// never touched (as a sanitizer makes) must not make the swap space look too small.
TEST(Swap, DataSizeCountsMemoryInUseNotReservedSpace) {
    const long long before = plat::processDataSize();
    ASSERT_GT(before, 0);
    const size_t reserved = size_t(1) << 34;   // 16 GB of address space, never touched
    void* p = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    const long long during = plat::processDataSize();
    ::munmap(p, reserved);
    EXPECT_LT(during, before + (64LL << 20));
}
