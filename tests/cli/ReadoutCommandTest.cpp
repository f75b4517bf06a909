#include "CliProcess.h"
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "astro/NumberFormat.h"
#include "cli/CliRun.h"
#include "support/ReferenceReadouts.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString TimeArgument(const TReferenceReadout& r) {
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d", r.Year, r.Month, r.Day, r.Hour, r.Minute);
}

QStringList ReadoutArguments(const TReferenceReadout& r) {
    return {"readout", "--target",      QString::number(r.TargetIndex),
            "--time",  TimeArgument(r), "--tz",
            r.Zone,    "--lon",         r.Longitude,
            "--lat",   r.Latitude};
}

const TReferenceReadout& Reference(const char* name) {
    for (const TReferenceReadout& r : ReferenceReadouts) {
        if (std::string(r.Name) == name) {
            return r;
        }
    }
    throw std::invalid_argument(name);
}

class ReferenceReadoutCommand : public ::testing::TestWithParam<TReferenceReadout> {};

// The reference table of the window's readout, through the text and the JSON output.
TEST_P(ReferenceReadoutCommand, GivesTheReferenceTexts) {
    const TReferenceReadout& r = GetParam();
    const TCliResult text = RunCli(ReadoutArguments(r));
    ASSERT_EQ(text.Status, ExitSuccess) << text.Err.toStdString();
    const QStringList lines = text.OutLines();
    ASSERT_EQ(lines.size(), 4) << text.Out.toStdString();
    EXPECT_EQ(lines[1], QString("Physical:") + r.Physical);
    EXPECT_EQ(lines[2], QString("System:") + r.System);
    EXPECT_EQ(lines[3], "Diameter in arc seconds: " + QString::number(r.ADArcSec, 'f', 1));

    const TCliResult json = RunCli(ReadoutArguments(r) << "--json");
    ASSERT_EQ(json.Status, ExitSuccess) << json.Err.toStdString();
    const std::vector<QJsonObject> objects = json.JsonLines();
    ASSERT_EQ(objects.size(), 1u);
    const QJsonObject& o = objects[0];
    EXPECT_EQ(o["physical"].toString(), QString(r.Physical));
    EXPECT_EQ(o["system"].toString(), QString(r.System));
    EXPECT_NEAR(o["diameter_arcsec"].toDouble(), r.ADArcSec, ArcSecTolerance);
    // The raw diameter rounds to the tenth the text shows.
    EXPECT_NEAR(o["diameter_deg"].toDouble() * 3600, r.ADArcSec, 0.05 + 1e-9);
    EXPECT_EQ(o["target"].toString(), QString(Targets()[r.TargetIndex].Text));
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceReadoutCommand, ::testing::ValuesIn(ReferenceReadouts),
                         [](const auto& info) { return std::string(info.param.Name); });

// The instant in the JSON: 2015-03-01 09:00 in Seoul (UTC+9) is 00:00 UT, and the day number
// counts 5538 days from 2000-01-01 (15 years, 4 of them leap, then 59 days) plus 1.
TEST(ReadoutCommand, JsonInstantAndDayNumber) {
    const TCliResult run = RunCli(ReadoutArguments(Reference("Jupiter")) << "--json");
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const std::vector<QJsonObject> objects = run.JsonLines();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["ut"].toString(), "2015-03-01T00:00:00Z");
    EXPECT_EQ(objects[0]["utc"].toString(), " 1 Mar 2015");
    EXPECT_NEAR(objects[0]["day"].toDouble(), 5539.0, 1e-9);
    // The three meridians the System text shows to a tenth of a degree.
    EXPECT_EQ(QString::asprintf(" CM I : %.1f° CM II : %.1f° CM III : %.1f°",
                                objects[0]["central_meridian_1_deg"].toDouble(),
                                objects[0]["central_meridian_2_deg"].toDouble(),
                                objects[0]["central_meridian_3_deg"].toDouble()),
              objects[0]["system"].toString());
}

// The same instant given in Universal Time, in a zone, or in the machine's zone (the test runs
// the program with TZ=Asia/Seoul) gives the same readout.
TEST(ReadoutCommand, UniversalTimeAndTheMachinesZone) {
    const struct {
        const char* Name;
        QStringList Arguments;
        const TReferenceReadout& Expected;
    } cases[] = {
        {"utc",
         {"readout", "--target", "mars", "--time", "2021-07-15T21:30", "--utc", "--lon", "13.4",
          "--lat", "52.52"},
         Reference("Mars")},
        {"machine zone",
         {"readout", "--target", "jupiter", "--time", "2015-03-01T09:00"},
         Reference("Jupiter")},
        {"utc at midnight",
         {"readout", "--target", "Saturn(INCLUDES rings)", "--time", "2015-03-01T00:00", "--utc"},
         Reference("SaturnRings")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCliResult run = RunCli(c.Arguments);
        ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
        ASSERT_EQ(run.OutLines().size(), 4);
        EXPECT_EQ(run.OutLines()[1], QString("Physical:") + c.Expected.Physical);
        EXPECT_EQ(run.OutLines()[2], QString("System:") + c.Expected.System);
    }
}

// "now" reads the clock of the pinned zone and drops the seconds, as the window's fields do.
TEST(ReadoutCommand, NowIsTheClocksMinute) {
    TCliRequest request;
    request.Command = TCliCommand::Readout;
    request.TargetIndex = 4;
    request.Zone = TTimeZoneChoice::Named;
    request.ZoneName = "Asia/Seoul";
    request.LongitudeText = "127.031863";
    request.LatitudeText = "37.515230";
    TCliEnvironment environment;
    environment.Now = [] { return EncodeDateTime({2015, 3, 1, 9, 0, 59, 999}); };
    const TReadoutReport report = ComputeReadoutReport(request, environment, QLocale::c());
    EXPECT_EQ(report.UniversalTime, " 1 Mar 2015");
    EXPECT_EQ(report.Readout.Physical, Reference("Jupiter").Physical);
    EXPECT_EQ(report.Readout.System, Reference("Jupiter").System);
}

// The real window, offscreen, with its clock at the reference instant.
class WindowReadout : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(FFolder.isValid()); }
    void TearDown() override {
        FForm.reset();
        SetDecimalSeparator(".");
        QLocale::setDefault(QLocale::c());
    }

    // The window's three texts for `r` in `locale`, its inputs remembered in its settings file
    // as its user would have typed them.
    QStringList WindowTexts(const TReferenceReadout& r, const QLocale& locale) {
        PinTimeZone(r.Zone);
        QLocale::setDefault(locale);
        SetDecimalSeparator(locale.decimalPoint().toStdString());
        const QString settings = FFolder.filePath("orvalis.ini");
        WriteSettings(settings, r, locale.decimalPoint());
        TMainFormEnvironment environment;
        environment.Now = [&r] {
            return EncodeDateTime({r.Year, r.Month, r.Day, r.Hour, r.Minute, 0, 0});
        };
        environment.ReportError = [](const QString& message) {
            ADD_FAILURE() << message.toStdString();
        };
        environment.OpenUrl = [](const QUrl&) {};
        environment.SettingsPath = settings;
        FForm = std::make_unique<TMainForm>(environment);
        FForm->show();
        return {"UTC:" + FForm->Edit3->text(), "Physical:" + FForm->Edit2->text(),
                "System:" + FForm->Edit4->text()};
    }

    static void WriteSettings(const QString& path, const TReferenceReadout& r,
                              const QString& separator) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[Information]\nTagetIndex=%1\nLongitude=%2\nLatitude=%3\n")
                       .arg(r.TargetIndex)
                       .arg(QString(r.Longitude).replace('.', separator),
                            QString(r.Latitude).replace('.', separator))
                       .toUtf8());
    }

private:
    QTemporaryDir FFolder;
    std::unique_ptr<TMainForm> FForm;
};

TEST_P(WindowReadout, SameTextsAsTheWindowInTheUsersLocale) {
    const QString locale_name = GetParam();
    for (const TReferenceReadout& r : ReferenceReadouts) {
        SCOPED_TRACE(r.Name);
        const QStringList window = WindowTexts(r, QLocale(locale_name));
        const TCliResult run = RunCli(ReadoutArguments(r), locale_name + ".UTF-8");
        ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
        const QStringList lines = run.OutLines();
        ASSERT_EQ(lines.size(), 4) << run.Out.toStdString();
        for (int i = 0; i < window.size(); ++i) {
            EXPECT_EQ(lines[i].toStdString(), window[i].toStdString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, WindowReadout, ::testing::Values("en_US", "de_DE"),
                         [](const auto& info) { return std::string(info.param); });

// JSON keeps "." whatever the locale.
TEST(ReadoutCommand, JsonIgnoresTheLocale) {
    const TReferenceReadout& r = Reference("Mars");
    const TCliResult run = RunCli(ReadoutArguments(r) << "--json", "de_DE.UTF-8");
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const std::vector<QJsonObject> objects = run.JsonLines();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["physical"].toString(), QString(r.Physical));
    EXPECT_EQ(objects[0]["utc"].toString(), " 15 Jul 2021 21:30:00");
}

} // namespace
