// A fresh emulated PC for each test, driven by a scripted backend.
#pragma once

#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace test {

class EmulatedPcTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_emulated_pc(&backend); }
    void TearDown() override { reset_emulated_pc(nullptr); }

    ScriptedBackend backend;
};

} // namespace test
