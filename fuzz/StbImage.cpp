// The fuzz build compiles the image decoder from its header into the creative target, so that the
// fuzzer follows (and the sanitizers check) the decoder's own code and not only ours around it; the game
// links the packaged library, which is built from the same header.
//
// Its integer arithmetic on hostile input overflows and over-shifts, as every build of it does, with no
// effect on memory; fuzz/CMakeLists.txt leaves those checks out for this file only, so that the runs
// look for what matters here: reads and writes out of bounds, which AddressSanitizer and the bounds
// checks still catch.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
