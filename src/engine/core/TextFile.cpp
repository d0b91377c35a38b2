/*
 * Loads a regular file into a string within a byte limit: it checks the kind by path, checks it
 * again on the open descriptor, then reads blocks until end of file. Failures after opening close
 * the descriptor, and a failed read leaves the text empty.
 */
#include "engine/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace th {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a pipe, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    return "it is not a regular file";
}

}  // namespace

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& why, size_t maxBytes) {
    text.clear();
    struct stat before {};
    // Checked before opening, because opening a pipe can block and opening a device can have side
    // effects. stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(file.c_str(), &before) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(before.st_mode)) {
        why = KindOf(before.st_mode);
        return false;
    }
    // O_NONBLOCK: should the file have been swapped for a pipe since the check, opening it must not hang.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat opened {};
    // The path may name something else by now; fstat describes the file that was actually opened.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        why = ::fstat(fd, &opened) != 0 ? std::strerror(errno) : KindOf(opened.st_mode);
        ::close(fd);
        return false;
    }
    // A file of exactly maxBytes passes.
    if (static_cast<unsigned long long>(opened.st_size) > maxBytes) {
        why = "it is larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            text.clear();
            return false;
        }
        // A file that grows while it is read is held to the same bound.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            why = "it is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            text.clear();
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace th
