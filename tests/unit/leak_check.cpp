// Every test must leave no host array behind: arguments, outputs and arrays
// the module created on an error path are all counted by the host.
#include <gtest/gtest.h>

#include "zor_host.h"

namespace {

class HostArrayLeakCheck : public ::testing::EmptyTestEventListener {
    long before_ = 0;
    void OnTestStart(const ::testing::TestInfo &) override { before_ = zorhost::live_arrays(); }
    void OnTestEnd(const ::testing::TestInfo &info) override {
        long now = zorhost::live_arrays();
        if (now != before_)
            ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " left "
                          << (now - before_) << " host arrays alive";
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HostArrayLeakCheck);
    return true;
}();

}  // namespace
