#pragma once
// One copy of the game per data folder. Two copies on one folder would each keep their own idea of the
// saved state and overwrite each other's changes key by key (a purchase's debit lost while the truck stays
// owned), so the second is refused at its start, before it reads anything.
//
// The lock is an advisory lock (flock) on the folder itself: it needs no file of its own, so it works in a
// read-only folder too, and the system drops it when the process ends in any way, kill -9 included.

#include <filesystem>
#include <memory>
#include <string>

namespace th {

class DataFolderLock {
public:
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock on `folder` without waiting. Null when another process holds it (`why` says so);
    // where the system cannot lock at all (some network file systems) the lock is granted without
    // holding anything and `why` says that, for a warning.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string& why);

private:
    explicit DataFolderLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;  // -1 when nothing is held
};

}  // namespace th
