#pragma once

// Runs a test once per lane kernel (lane_walk.h), so that one machine checks every
// path its CPU has; a kernel the CPU lacks is skipped, saying so.

#include "lane_walk.h"

#include <gtest/gtest.h>

#include <string>

// Forces the kernel for the test's duration.
class TKernelScope {
public:
    explicit TKernelScope(tallimo::TLaneKernel kernel)
        : available_(tallimo::KernelAvailable(kernel)),
          previous_(available_ ? tallimo::ForceKernel(kernel) : tallimo::TLaneKernel::kScalar)
    {
    }
    ~TKernelScope()
    {
        if (available_)
            tallimo::ForceKernel(previous_);
    }
    TKernelScope(const TKernelScope &) = delete;
    TKernelScope &operator=(const TKernelScope &) = delete;
    bool Available() const { return available_; }

private:
    bool available_;
    tallimo::TLaneKernel previous_;
};

#define SKIP_WITHOUT_KERNEL(scope, kernel)                                                         \
    if (!(scope).Available())                                                                      \
    GTEST_SKIP() << "this CPU has no " << tallimo::KernelName(kernel) << " kernel"

inline std::string KernelCaseName(const testing::TestParamInfo<tallimo::TLaneKernel> &info)
{
    return tallimo::KernelName(info.param);
}
