#pragma once
// Why the store's changes cannot reach its file at the moment. None of these says anything against the file
// itself: a file that is really damaged is set aside instead (PrefDatabase), and these never are.

namespace th {

enum class StoreFault {
    None,
    ReadOnly,  // the folder or the file cannot be written: a read-only mount, permissions, an immutable file
    SideFile,  // a file SQLite keeps beside the store ("-wal", "-shm") cannot be opened: a folder, another
               // user's file
    DiskFull,  // no space left on the device, or the quota is used up
    Locked,    // another program holds the file's write lock
    Unreadable,  // the file cannot be read at all, so nothing of it was loaded
    Failed,      // any other failure of the device or of SQLite
};

// A few words for the player, to follow "Progress cannot be saved: " ("the disk is full").
inline const char* StoreFaultWords(StoreFault fault) {
    switch (fault) {
        case StoreFault::None:
            return "";
        case StoreFault::ReadOnly:
            return "the save folder is read-only";
        case StoreFault::SideFile:
            return "a file beside the save cannot be opened";
        case StoreFault::DiskFull:
            return "the disk is full";
        case StoreFault::Locked:
            return "another program is using the save file";
        case StoreFault::Unreadable:
            return "the save file cannot be read";
        case StoreFault::Failed:
            break;
    }
    return "the save file cannot be written";
}

}  // namespace th
