// The key decoder on any bytes a terminal could send.
#include <cstdint>

#include "FuzzChecks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::fuzz::checkKeyBytes({data, size});
    return 0;
}
