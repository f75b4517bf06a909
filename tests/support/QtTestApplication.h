#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

// One Qt application object for a whole test program, created when the tests run (not when
// they are listed), on the offscreen platform unless the environment chooses another.
template <class TApplication> class TQtTestApplication : public ::testing::Environment {
public:
    explicit TQtTestApplication(const char* program_name) : FName(program_name) {}

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        FArgv[0] = FName.data();
        FApplication = std::make_unique<TApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    QByteArray FName;
    int FArgc = 1; // the application keeps references to both for its lifetime
    char* FArgv[2] = {nullptr, nullptr};
    std::unique_ptr<TApplication> FApplication;
};
