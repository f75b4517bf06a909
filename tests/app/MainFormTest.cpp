#include "MainFormFixture.h"

#include "app/LinkLabel.h"
#include "app/TargetComboBox.h"
#include "astro/NumberFormat.h"
#include "measure/Readout.h"
#include "support/ReferenceReadouts.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

const TReferenceReadout& Reference(const char* name) {
    for (const TReferenceReadout& r : ReferenceReadouts) {
        if (std::string(r.Name) == name) {
            return r;
        }
    }
    throw std::logic_error(name);
}

// The readout a pass gives for these fields, computed without the window.
TReadout ExpectedReadout(int year, int month, int day, int hour, int minute, int target) {
    return ComputeReadout(*ReadoutInstant(year, month, day, hour, minute), target, "127.031863",
                          "37.515230");
}

struct Snapshot {
    QString Edit3, Edit2, Edit4, Label17;
    double ADArcSec;

    explicit Snapshot(const TMainForm& f)
        : Edit3(f.Edit3->text()), Edit2(f.Edit2->text()), Edit4(f.Edit4->text()),
          Label17(f.Label17->text()), ADArcSec(f.ADArcSec) {}
    bool operator==(const Snapshot&) const = default;
};

std::array<int, 5> DateFields(const TMainForm& f) {
    return {f.SpinEdit1->value(), f.SpinEdit2->value(), f.SpinEdit3->value(), f.SpinEdit4->value(),
            f.SpinEdit5->value()};
}

TEST_F(MainFormTest, FirstStartWithoutSettingsFile) {
    const TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(f.Edit1->text(), "3.75");
    EXPECT_EQ(f.Edit6->text(), "203");
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.ComboBox1->ItemIndex(), 4);
    EXPECT_EQ(f.ComboBox1->currentText(), "Jupiter");
    EXPECT_EQ(f.Edit5->text(), "127.031863");
    EXPECT_EQ(f.Edit7->text(), "37.515230");
    EXPECT_EQ(DateFields(f), (std::array<int, 5>{2015, 3, 1, 9, 0}));
    EXPECT_EQ(f.Edit3->text(), " 1 Mar 2015"); // 00:00 UT: the date only
    const TReferenceReadout& jupiter = Reference("Jupiter");
    EXPECT_EQ(f.Edit2->text().toStdString(), jupiter.Physical);
    EXPECT_EQ(f.Edit4->text().toStdString(), jupiter.System);
    EXPECT_EQ(f.Label17->text(), "FL = 0mm (F/0.0)");
    EXPECT_TRUE(f.Label22->isVisible());
    EXPECT_EQ(f.Label22->text(), "No Image");
    EXPECT_EQ(f.windowTitle(), "Orvalis - v0.5.50");
    EXPECT_EQ(f.Point1, UnsetPoint);
    EXPECT_EQ(f.Point2, UnsetPoint);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();

    Close();
    EXPECT_EQ(SettingsLines(),
              (QStringList{"[Information]", "SensorPixelSize=3.75", "Aperture=203", "AutoCalc=0",
                           "TagetIndex=4", "Longitude=127.031863", "Latitude=37.515230"}));
}

TEST_F(MainFormTest, ReferenceReadoutsThroughTheControls) {
    for (const TReferenceReadout& r : ReferenceReadouts) {
        SCOPED_TRACE(r.Name);
        PinTimeZone(r.Zone);
        TMainForm& f = Open(LocalTime(r.Year, r.Month, r.Day, r.Hour, r.Minute));
        f.Edit5->setText(QString::fromLatin1(r.Longitude));
        f.Edit7->setText(QString::fromLatin1(r.Latitude));
        ChooseTarget(r.TargetIndex);
        EXPECT_EQ(f.ComboBox1->ItemIndex(), r.TargetIndex);
        EXPECT_EQ(f.Edit2->text().toStdString(), r.Physical);
        EXPECT_EQ(f.Edit4->text().toStdString(), r.System);
        EXPECT_NEAR(f.ADArcSec, r.ADArcSec, ArcSecTolerance);
        EXPECT_EQ(f.Label17->text(), "FL = 0mm (F/0.0)"); // no measuring points yet
        Close();
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(MainFormTest, NowButtonAcrossAMonthChange) {
    TMainForm& f = Open(LocalTime(2015, 1, 31, 9, 0));
    // The month goes first: 31 February does not exist and that pass ends silently.
    Now = LocalTime(2015, 2, 1, 9, 0);
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(DateFields(f), (std::array<int, 5>{2015, 2, 1, 9, 0}));
    EXPECT_EQ(f.Edit3->text(), " 1 Feb 2015");
    EXPECT_EQ(f.Edit2->text().toStdString(), ExpectedReadout(2015, 2, 1, 9, 0, 4).Physical);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();

    // Again within the same minute: no field changes, so no pass runs.
    f.Edit2->setText(QStringLiteral("untouched"));
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(f.Edit2->text(), "untouched");
}

TEST_F(MainFormTest, ImpossibleDateChangesNothing) {
    TMainForm& f = Open(LocalTime(2015, 1, 31, 9, 0));
    const Snapshot before(f);
    for (int month : {2, 4, 6, 9, 11}) {
        SCOPED_TRACE(month);
        f.SpinEdit2->setValue(month);
        EXPECT_TRUE(Snapshot(f) == before);
    }
    f.SpinEdit2->setValue(3); // 31 March exists: the readout follows
    EXPECT_EQ(f.Edit3->text(), " 31 Mar 2015");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(MainFormTest, ClearedLatitudeGivesOneMessageAndKeepsTheReadout) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    const Snapshot before(f);
    f.Edit7->clear();
    EXPECT_EQ(Messages, QStringList{"'' is not a valid floating point value"});
    EXPECT_TRUE(Snapshot(f) == before);

    f.Edit7->setText(QStringLiteral("-33.9"));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_NE(f.Edit2->text(), before.Edit2); // the altitude follows the new latitude
}

TEST_F(MainFormTest, FailingPassEndsTheNowClickWithOneMessage) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    f.Edit5->setText(QStringLiteral("east"));
    Messages.clear();
    Now = LocalTime(2015, 4, 2, 10, 5);
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList{"'east' is not a valid floating point value"});
    // The month's pass failed and ended the click: the later fields keep their values.
    EXPECT_EQ(DateFields(f), (std::array<int, 5>{2015, 4, 1, 9, 0}));
}

TEST_F(MainFormTest, TypedTargetThatIsNoEntrySelectsNothing) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    QLineEdit* typed = f.ComboBox1->lineEdit();
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("Pluto"));
    EXPECT_EQ(f.ComboBox1->ItemIndex(), -1);
    const Snapshot before(f);
    f.SpinEdit5->setValue(30); // passes do nothing without a target
    EXPECT_TRUE(Snapshot(f) == before);

    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("saturn(includes rings)"));
    EXPECT_EQ(f.ComboBox1->ItemIndex(), 6);
    EXPECT_EQ(f.Edit2->text().toStdString(), ExpectedReadout(2015, 3, 1, 9, 30, 6).Physical);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(MainFormTest, DecimalCommaForInputAndOutput) {
    SetDecimalSeparator(",");
    WriteSettings("[Information]\nSensorPixelSize=3,75\nLongitude=127,031863\n"
                  "Latitude=37,515230\n");
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(f.Edit2->text(),
              " Diameter : 44,60\"  Magnitude : -2,32  Phase : 99,8%  Alt : -27° 23,98'");
    f.Point1 = {0, 0};
    f.Point2 = {400, 0};
    f.Edit6->setText(QStringLiteral("200"));
    // 206265 x 400 x 0.00375 / 44.6 = 6937.16; 6937 / 200 = 34.685.
    EXPECT_EQ(f.Label17->text(), "FL = 6937mm (F/34,7)");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(MainFormTest, FirstStartWithDecimalCommaParsesItsOwnDefaults) {
    SetDecimalSeparator(",");
    const TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(f.Edit1->text(), "3,75");
    EXPECT_EQ(f.Edit5->text(), "127,031863");
    EXPECT_EQ(f.Edit7->text(), "37,515230");
    EXPECT_EQ(f.Edit2->text(),
              " Diameter : 44,60\"  Magnitude : -2,32  Phase : 99,8%  Alt : -27° 23,98'");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(MainFormTest, ClockBeyondTheYearRangeShowsTheLastYear) {
    const TMainForm& f = Open(LocalTime(2051, 6, 1, 12, 0));
    EXPECT_EQ(f.SpinEdit1->value(), 2050);
    EXPECT_EQ(f.Edit3->text(), " 1 Jun 2050 03:00:00");
}

TEST_F(MainFormTest, AutomaticPointsAndFocalLength) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0)); // Jupiter, 44.6"
    f.RetBox2D = {{300, 200}, {150.0f, 178.4f}, 0};   // upright, the height the longer side
    f.PlaceMeasuringPoints();
    EXPECT_EQ(f.BoxPt[0], (TPoint{225, 111}));
    EXPECT_EQ(f.Point1, UnsetPoint); // "Auto calculation" is off
    const QString before = f.Label17->text();

    f.CheckBox1->setChecked(true);
    f.PlaceMeasuringPoints();
    EXPECT_EQ(f.Point1, (TPoint{300, 111}));
    EXPECT_EQ(f.Point2, (TPoint{300, 289}));
    EXPECT_EQ(f.Label17->text(), before); // placing computes nothing by itself
    // 206265 x 178 x 0.00375 / 44.6 = 3087.04; 3087 / 203 = 15.21.
    f.CalcCompositeFL();
    EXPECT_EQ(f.Label17->text(), "FL = 3087mm (F/15.2)");

    f.Edit1->setText(QStringLiteral("abc")); // the pass runs, its focal length fails
    EXPECT_EQ(Messages, QStringList{"'abc' is not a valid floating point value"});
    EXPECT_EQ(f.Label17->text(), "FL = 3087mm (F/15.2)");
}

TEST_F(MainFormTest, WebLinkHoverAndClick) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    QLabel* link = f.Label9;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().bold());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().bold());
    EXPECT_FALSE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(OpenedAddresses, QStringList{QUrl::fromUserInput(link->text()).toString()});
}

} // namespace
