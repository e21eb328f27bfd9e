// The music-string reader and its schedule on any text and player state.
#include <cstdint>

#include "FuzzChecks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::fuzz::checkMusic({data, size});
    return 0;
}
