// A GoogleTest fixture for tests on the headless backend (header only; the backend itself
// does not depend on GoogleTest). Each test gets a fresh session whose failures (an
// unexpected dialog, a read outside a window, a loop that would wait forever) fail the
// test, a folder of its own that holds the settings file ($XDG_CONFIG_HOME) and the user
// data folder ($XDG_DATA_HOME), and a printer that writes TestFolder()/printed.pdf. A dialog
// answer the test scripted but the program never asked for fails the test at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/headless/headless.h"

namespace platform::headless {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SaveAndSet("XDG_CONFIG_HOME", folder_ + "/config", savedConfigHome_);
        SaveAndSet("XDG_DATA_HOME", folder_ + "/data", savedDataHome_);
        PrinterSetup printer;
        printer.outputPath = folder_ + "/printed.pdf";
        SetPrinter(printer);
    }

    void TearDown() override {
        EXPECT_EQ(UnansweredDialogs(), 0) << "scripted dialog answers were never asked for";
        Reset();
        Restore("XDG_CONFIG_HOME", savedConfigHome_);
        Restore("XDG_DATA_HOME", savedDataHome_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A fresh folder for this test's files, removed after it.
    const std::string& TestFolder() const { return folder_; }

private:
    static void SaveAndSet(const char* name, const std::string& value, std::optional<std::string>& saved) {
        if (const char* old = std::getenv(name)) saved = old;
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const std::optional<std::string>& saved) {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::string folder_;
    std::optional<std::string> savedConfigHome_;
    std::optional<std::string> savedDataHome_;
};

}  // namespace platform::headless
