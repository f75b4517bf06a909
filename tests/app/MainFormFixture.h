#pragma once

#include "app/MainUnit.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A real window, offscreen, with a fixed clock, a recorded error report and link, a scripted
// open-picture dialog, and its settings file in a fresh temporary folder. The time zone, the
// locale of date texts and the decimal separator are pinned per test.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window (FormCreate, then FormShow with the clock at `now`).
    TMainForm& Open(TDateTime now);
    // Destroys the window (FormDestroy writes the settings file).
    void Close();

    void WriteSettings(const std::string& text) const;
    QStringList SettingsLines() const;
    // Picks target `index` as a keyboard user does: an arrow key in the list.
    void ChooseTarget(int index);

    QTemporaryDir Folder;
    QString SettingsPath;
    TDateTime Now = 0;
    QStringList Messages;
    QStringList OpenedAddresses;
    // What the open-picture dialog returns (empty: cancelled), after InspectDialog saw it.
    QString ChosenPicture;
    std::function<void(QFileDialog& dialog)> InspectDialog;
    std::unique_ptr<TMainForm> Form;
};

// A local date-time of the clock.
TDateTime LocalTime(int year, int month, int day, int hour, int minute);
