#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text drawing needs a GUI application (its fonts); offscreen unless told otherwise.
class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "measure_tests";
        static char* argv[] = {name, nullptr};
        FApplication = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    std::unique_ptr<QGuiApplication> FApplication;
};

[[maybe_unused]] const auto* const GuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace
