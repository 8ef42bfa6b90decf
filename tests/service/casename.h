#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test after the `name` member of its row.
struct CaseName
{
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};
