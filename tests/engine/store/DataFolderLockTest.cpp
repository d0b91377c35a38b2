// One copy of the game per data folder: the lock is refused while another holder has it, in another
// process too, and is free again once that holder is gone.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "engine/store/DataFolderLock.h"

namespace th {
namespace {

TEST(DataFolderLockTest, OneHolderAtATime) {
    test::ScratchDir dir;
    std::string why;
    auto first = DataFolderLock::Acquire(dir.Path(), why);
    ASSERT_TRUE(first);
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_FALSE(DataFolderLock::Acquire(dir.Path(), why));
    EXPECT_NE(why.find("another copy of the game"), std::string::npos) << why;
    // Another process is refused as well (flock locks belong to open files, so a child's own open counts).
    const pid_t child = fork();
    if (child == 0) {
        std::string childWhy;
        _exit(DataFolderLock::Acquire(dir.Path(), childWhy) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    first.reset();
    EXPECT_TRUE(DataFolderLock::Acquire(dir.Path(), why)) << why;
}

// The lock needs no file of its own, so a folder that takes none can still be locked.
TEST(DataFolderLockTest, AnUnwritableFolderCanBeLocked) {
    test::ScratchDir dir;
    std::string why;
    if (!test::SetUnwritable(dir.Path(), true, why)) GTEST_SKIP() << why;
    auto lock = DataFolderLock::Acquire(dir.Path(), why);
    EXPECT_TRUE(lock);
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_FALSE(DataFolderLock::Acquire(dir.Path(), why));
    lock.reset();
    EXPECT_TRUE(test::SetUnwritable(dir.Path(), false, why)) << why;
}

}  // namespace
}  // namespace th
