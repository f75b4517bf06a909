#include "MainFormFixture.h"
#include "support/QtTestApplication.h"

#include "app/TargetComboBox.h"
#include "astro/NumberFormat.h"
#include "support/ReferenceReadouts.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

[[maybe_unused]] const auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtTestApplication<QApplication>("app_tests"));

} // namespace

TDateTime LocalTime(int year, int month, int day, int hour, int minute) {
    return EncodeDateTime({year, month, day, hour, minute, 0, 0});
}

void MainFormTest::SetUp() {
    ASSERT_TRUE(Folder.isValid());
    SettingsPath = Folder.filePath(QStringLiteral("orvalis.ini"));
    SetDecimalSeparator(".");
    QLocale::setDefault(QLocale::c());
    PinTimeZone("Asia/Seoul");
}

void MainFormTest::TearDown() {
    Close();
    SetDecimalSeparator(".");
}

TMainForm& MainFormTest::Open(TDateTime now) {
    Now = now;
    TMainFormEnvironment environment;
    environment.Now = [this] { return Now; };
    environment.ReportError = [this](const QString& message) { Messages << message; };
    environment.OpenUrl = [this](const QUrl& address) { OpenedAddresses << address.toString(); };
    environment.SettingsPath = SettingsPath;
    environment.ChoosePicture = [this](QFileDialog& dialog) {
        if (InspectDialog) {
            InspectDialog(dialog);
        }
        return ChosenPicture;
    };
    Form = std::make_unique<TMainForm>(environment);
    Form->show();
    return *Form;
}

void MainFormTest::Close() {
    Form.reset();
}

void MainFormTest::WriteSettings(const std::string& text) const {
    QFile file(SettingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

QStringList MainFormTest::SettingsLines() const {
    QFile file(SettingsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void MainFormTest::ChooseTarget(int index) {
    TTargetComboBox* list = Form->ComboBox1;
    const bool from_below = index > 0;
    list->SetItemIndex(from_below ? index - 1 : index + 1);
    QTest::keyClick(list, from_below ? Qt::Key_Down : Qt::Key_Up);
}
