// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole program on the simulated device, with helpers to step it one notification at a time
// and to build, independently of the sequencers, what a run must sound like.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/program.h"
#include "playback/simulated_output.h"
#include "support/expected_run.h"
#include "support/fake_shell.h"
#include "support/files.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#include "text/generators.h"

namespace tavik::testing {

class LogicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own, so that runs of the tests side by side never meet.
        dir = testing::newScratchFolder("tavik-logic");
    }
    void TearDown() override {
        destroyProgram(p);
        std::filesystem::remove_all(dir);
    }

    void create(std::uint32_t seed = 1, std::uint32_t startTick = 0) {
        device = std::make_unique<SimulatedOutput>(startTick);
        // These tests compare what was heard with what was expected and recorded.
        device->keepPlayed(true);
        createProgram(p, *device, dir.string() + "/", seed);
    }

    // Handles one notification, playing the next buffer when none waits. false when nothing
    // can happen any more.
    bool step() {
        DeviceNotification n;
        if (!device->takeNotification(n)) {
            if (!device->waitForNotification()) return false;
            if (!device->takeNotification(n)) return false;
        }
        events.push_back(n.event);
        handleNotification(p, shell, n);
        return true;
    }
    // Runs until nothing more can happen (or the bound is reached).
    void runToEnd(int bound = 100000) {
        while (bound-- > 0 && step()) {
        }
    }
    void drain() {
        DeviceNotification n;
        while (device->takeNotification(n)) {
            events.push_back(n.event);
            handleNotification(p, shell, n);
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<SimulatedOutput> device;
    ProgramState p;
    FakeShell shell;
    std::vector<DeviceEvent> events;
};

}  // namespace tavik::testing
