#include "MainFormFixture.h"

#include "app/TargetComboBox.h"
#include "workflow/SettingsFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

struct StoredSettingsCase {
    const char* Name;
    const char* Stored; // lines of the section "Information"
    bool AutoCalc;
    int TargetIndex;
    const char* Written; // the line written back at exit
};

const StoredSettingsCase StoredSettingsCases[] = {
    {"AutoCalcTwoTicks", "AutoCalc=2", true, 4, "AutoCalc=1"},
    {"AutoCalcNoIntegerIsOff", "AutoCalc=yes", false, 4, "AutoCalc=0"},
    {"TargetHexZeroX", "TagetIndex=0x5", false, 5, "TagetIndex=5"},
    {"TargetHexDollar", "TagetIndex=$6", false, 6, "TagetIndex=6"},
    {"TargetNoIntegerIsJupiter", "TagetIndex=abc", false, 4, "TagetIndex=4"},
    {"TargetBeyondTheList", "TagetIndex=9", false, -1, "TagetIndex=4"},
    {"TargetNegative", "TagetIndex=-1", false, -1, "TagetIndex=4"},
};

void PrintTo(const StoredSettingsCase& c, std::ostream* os) {
    *os << c.Name;
}

class StoredSettingsTest : public MainFormTest,
                           public ::testing::WithParamInterface<StoredSettingsCase> {};

TEST_P(StoredSettingsTest, ReadAndWrittenBack) {
    const StoredSettingsCase& c = GetParam();
    WriteSettings(std::string("[Information]\n") + c.Stored + "\n");
    const TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(f.CheckBox1->isChecked(), c.AutoCalc);
    EXPECT_EQ(f.ComboBox1->ItemIndex(), c.TargetIndex);
    Close();
    EXPECT_TRUE(SettingsLines().contains(QString::fromLatin1(c.Written)))
        << SettingsLines().join(" | ").toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSettingsTest, ::testing::ValuesIn(StoredSettingsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, TextsComeBackExactlyAsTyped) {
    WriteSettings("; kept\n[Window]\nLeft=10\n\n[Information]\nExtra=keep me\n");
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    const QString typed[] = {QStringLiteral(" 3.75"), QStringLiteral("\"203\""),
                             QStringLiteral("127,031863 "), QStringLiteral("a;b = \"c\" #d")};
    f.Edit1->setText(typed[0]);
    f.Edit6->setText(typed[1]);
    f.Edit5->setText(typed[2]);
    f.Edit7->setText(typed[3]);
    Close();
    const QStringList lines = SettingsLines();
    for (const char* kept : {"; kept", "[Window]", "Left=10", "Extra=keep me"}) {
        EXPECT_TRUE(lines.contains(QString::fromLatin1(kept))) << kept;
    }

    const TMainForm& again = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(again.Edit1->text(), typed[0]);
    EXPECT_EQ(again.Edit6->text(), typed[1]);
    EXPECT_EQ(again.Edit5->text(), typed[2]);
    EXPECT_EQ(again.Edit7->text(), typed[3]);
}

TEST_F(MainFormTest, TypedTargetThatIsNoEntryIsWrittenAsJupiter) {
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    ChooseTarget(0);
    f.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(f.ComboBox1->lineEdit(), QStringLiteral("Moon"));
    Close();
    EXPECT_TRUE(SettingsLines().contains("TagetIndex=4"));
}

TEST_F(MainFormTest, UnwritableFileIsReportedOnceAtExit) {
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("orvalis.ini"))); // a folder in its way
    Open(LocalTime(2015, 3, 1, 9, 0));
    Close();
    EXPECT_EQ(Messages, QStringList{"Unable to write to " + SettingsPath});
}

// A stored longitude that is no number: every other setting still loads, the window is set
// up, and the one message comes from the first show's pass.
TEST_F(MainFormTest, StoredTextThatIsNoNumberLosesNoOtherSetting) {
    WriteSettings("[Information]\nLongitude=abc\nLatitude=12.5\nAperture=150\n");
    const TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(f.Edit5->text(), "abc");
    EXPECT_EQ(f.Edit7->text(), "12.5");
    EXPECT_EQ(f.Edit6->text(), "150");
    EXPECT_EQ(f.windowTitle(), "Orvalis - v0.5.50");
    EXPECT_EQ(f.Point1, UnsetPoint);
    EXPECT_EQ(Messages, QStringList{"'abc' is not a valid floating point value"});
    Close();
    EXPECT_TRUE(SettingsLines().contains("Latitude=12.5"));
}

TEST(SettingsFileLocation, BesideTheExecutableWhenWritableAndNotInstalled) {
    struct Case {
        bool Installed, FolderWritable, FileWritable;
        const char* Expected;
    };
    const char* beside = "/opt/orvalis/bin/orvalis.ini";
    const char* configured = "/home/ann/.config/orvalis/orvalis.ini";
    const Case cases[] = {
        {false, true, false, beside},    {false, false, true, beside},
        {false, true, true, beside},     {false, false, false, configured},
        {true, true, true, configured},  {true, true, false, configured}, // root, /usr/bin
        {true, false, true, configured}, {true, false, false, configured},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Installed << c.FolderWritable << c.FileWritable);
        EXPECT_EQ(ChooseSettingsFile(beside, c.Installed, c.FolderWritable, c.FileWritable,
                                     "/home/ann/.config")
                      .toStdString(),
                  c.Expected);
    }
    EXPECT_EQ(UserConfigHome("/xdg", "/home/ann"), "/xdg");
    EXPECT_EQ(UserConfigHome("", "/home/ann"), "/home/ann/.config");
    EXPECT_EQ(UserConfigHome("relative", "/home/ann"), "/home/ann/.config"); // not absolute
}

TEST(SettingsFileLocation, SameNameAsTheExecutable) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(SettingsFilePath(folder.filePath("orvalis")), folder.filePath("orvalis.ini"));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (FHad) {
            qputenv(FName, FOld);
        } else {
            qunsetenv(FName);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// A prefix laid out as an installation makes: bin/orvalis and the desktop entry under share.
// Its bin folder is writable (as /usr/bin is for root), yet the settings go to the user's
// configuration folder.
TEST(SettingsFileLocation, InstalledProgramUsesTheConfigurationFolder) {
    const QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath("bin") && root.mkpath("share/applications") && root.mkpath("config"));
    const ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
    const QString executable = root.filePath("bin/orvalis");
    EXPECT_FALSE(IsInstalledProgram(root.filePath("bin")));
    EXPECT_EQ(SettingsFilePath(executable).toStdString(),
              root.filePath("bin/orvalis.ini").toStdString());

    QFile entry(root.filePath("share/applications/org.example.orvalis.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(IsInstalledProgram(root.filePath("bin")));
    EXPECT_EQ(SettingsFilePath(executable).toStdString(),
              root.filePath("config/orvalis/orvalis.ini").toStdString());
}

TEST(IniFile, LongValuesAreCut) {
    const QTemporaryDir folder;
    const QString path = folder.filePath("long.ini");
    TIniFile writer(path);
    writer.WriteString("Information", "Latitude", QString(3000, u'7'));
    writer.UpdateFile();
    EXPECT_EQ(TIniFile(path).ReadString("Information", "Latitude", "").size(), 2047);
}

} // namespace

// A settings file written where "." is the separator, read where it is ",": the numbers are
// shown in the user's form, the readout runs, no error pops up, and the file takes that form.
TEST_F(MainFormTest, DotWrittenNumbersReadUnderADecimalComma) {
    SetDecimalSeparator(",");
    WriteSettings("[Information]\nSensorPixelSize=3.75\nLongitude=127.031863\n"
                  "Latitude=37,515230\nAperture=203\n");
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(f.Edit1->text(), "3,75");
    EXPECT_EQ(f.Edit5->text(), "127,031863");
    EXPECT_EQ(f.Edit7->text(), "37,515230");
    EXPECT_EQ(f.Edit6->text(), "203");
    EXPECT_EQ(f.Edit2->text(),
              " Diameter : 44,60\"  Magnitude : -2,32  Phase : 99,8%  Alt : -27° 23,98'");
    QTest::keyClicks(f.Edit6, QStringLiteral("0"));
    f.SpinEdit5->setValue(5);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
    Close();
    const QStringList lines = SettingsLines();
    for (const char* line :
         {"SensorPixelSize=3,75", "Longitude=127,031863", "Latitude=37,515230"}) {
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    }
}
