#include <gtest/gtest.h>

#include "app/FailureStop.hpp"

namespace quorvane {
namespace {

TEST(FailureReport, HasTheExactShapeAndTheSameAddressInEveryBuild) {
    EXPECT_EQ(failureReport(Failure("File not found", "platform/InputFile.cpp", 0x5D)),
              "\r\nFile not found in module QUORVANE at address FB5F:005D\r\n");
    EXPECT_EQ(reportAddress("quiz/Asking.cpp", 0x2A), "E118:002A");
    // The segment of every failure to open a question file.
    EXPECT_EQ(reportAddress("platform/system/InputFile.cpp", 0x2A).substr(0, 5), "AC37:");
    EXPECT_EQ(reportAddress("x", 0x12345).substr(4), ":2345");
    EXPECT_EQ(breakReport(), "*Break*");
}

}  // namespace
}  // namespace quorvane
