// readLine, the line editor and the value rules on any keys.
#include <cstdint>

#include "FuzzChecks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::fuzz::checkLineInput({data, size});
    return 0;
}
