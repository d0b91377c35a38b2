#include <iostream>

#include "app/CommandLine.h"

namespace th {

int RunWindowedGame(const PlayOptions& options) {
    (void)options;
    std::cerr << "timberhaul: this build has no window yet\n";
    return 1;
}

}  // namespace th
