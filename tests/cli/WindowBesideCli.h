#pragma once

#include "app/MainUnit.h"
#include "astro/NumberFormat.h"
#include "support/ReferenceReadouts.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The window, offscreen, opening a picture with "Auto calculation" ticked, Jupiter at the
// reference instant (44.6") and the default place, pixel size and aperture; beside it the
// command line with the same inputs.
class WindowBesideCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        PinTimeZone("Asia/Seoul");
        QLocale::setDefault(QLocale::c());
        SetDecimalSeparator(".");
        QFile settings(Folder.filePath("orvalis.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Information]\nAutoCalc=1\nTagetIndex=4\n");
    }

    TMainForm& OpenInWindow(const QString& picture) {
        TMainFormEnvironment environment;
        environment.Now = [] { return EncodeDateTime({2015, 3, 1, 9, 0, 0, 0}); };
        environment.ReportError = [](const QString& message) {
            ADD_FAILURE() << message.toStdString();
        };
        environment.OpenUrl = [](const QUrl&) {};
        environment.SettingsPath = Folder.filePath("orvalis.ini");
        environment.ChoosePicture = [picture](QFileDialog&) { return picture; };
        Form = std::make_unique<TMainForm>(environment);
        Form->show();
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
        Form->WaitForOpening();
        return *Form;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TMainForm> Form;
};
