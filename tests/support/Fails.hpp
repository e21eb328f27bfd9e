// "This call fails with this message": the one way the tests expect a failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "system/ProgramEnd.hpp"

namespace quorvane::testing {

// Whether `call` throws `Error` (a Failure unless told otherwise) whose what()
// is `message`; the result names what happened instead. Other exceptions pass
// through, for the test to report.
template <typename Error = Failure, typename Call>
::testing::AssertionResult failsWith(Call&& call, std::string_view message) {
    try {
        call();
    } catch (const Error& error) {
        if (error.what() == message) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "fails with \"" << error.what() << "\", not \"" << message << "\"";
    }
    return ::testing::AssertionFailure() << "does not fail; expected \"" << message << "\"";
}

}  // namespace quorvane::testing
