/*
 * Holds an flock through an open descriptor for as long as the object lives. Acquire has three
 * outcomes, so callers need both results: null with `why` when the lock is taken elsewhere, an
 * object with an empty `why` when it is held, and an object with `why` filled when locking itself
 * failed.
 */
#include "engine/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace th {

DataFolderLock::~DataFolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);  // closing releases the lock
}

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        std::string& why) {
    why.clear();
    // O_CLOEXEC: a program the game starts (the browser) must not keep the folder locked after it quits.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        why = std::string("the data folder cannot be locked (") + std::strerror(errno) + ")";
        return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return std::unique_ptr<DataFolderLock>(new DataFolderLock(descriptor));
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) {
        why = "another copy of the game is already using it";
        return nullptr;
    }
    why = std::string("the data folder cannot be locked (") + std::strerror(error) + ")";
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
}

}  // namespace th
