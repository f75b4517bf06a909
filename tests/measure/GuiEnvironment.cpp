#include "support/QtTestApplication.h"

#include <QGuiApplication>

namespace {

// Text drawing needs a GUI application (its fonts).
[[maybe_unused]] const auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtTestApplication<QGuiApplication>("measure_tests"));

} // namespace
