#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Hands out a fixed sequence of draws and records the bound each draw was asked for.
class TScriptedRandom {
public:
    explicit TScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}

    int Draw(int n)
    {
        bounds_.push_back(n);
        if (next_ >= draws_.size()) {
            ADD_FAILURE() << "script ran out after " << draws_.size() << " draws";
            return 0;
        }
        const int value = draws_[next_++];
        EXPECT_LT(value, n) << "scripted draw " << next_ - 1 << " is out of range";
        return value;
    }

    std::size_t Used() const { return next_; }
    std::size_t Size() const { return draws_.size(); }
    const std::vector<int> &Bounds() const { return bounds_; }

private:
    std::vector<int> draws_;
    std::vector<int> bounds_;
    std::size_t next_ = 0;
};
