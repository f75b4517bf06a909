// The night mode for the observing site and the "About Orvalis" box.
#include "app/MainUnit.h"
#include "workflow/SettingsFile.h"

#include <OrvalisVersion.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace {

// Deep red on black keeps the eyes dark-adapted; red at full strength still reads at 5:1.
const QColor NightBackground(0, 0, 0);
const QColor NightField(24, 0, 0);
const QColor NightButton(40, 0, 0);
const QColor NightText(255, 0, 0);
const QColor NightHighlight(110, 0, 0);
const QColor NightDisabledText(140, 0, 0);
const QKeySequence NightModeKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
constexpr char ReadmeInstalled[] = "/usr/share/doc/orvalis/README.md";

} // namespace

QPalette NightPalette() {
    QPalette night;
    for (const auto role : {QPalette::Window, QPalette::AlternateBase, QPalette::ToolTipBase}) {
        night.setColor(role, NightBackground);
    }
    night.setColor(QPalette::Base, NightField);
    night.setColor(QPalette::Button, NightButton);
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::BrightText, QPalette::HighlightedText, QPalette::PlaceholderText}) {
        night.setColor(role, NightText);
    }
    night.setColor(QPalette::Highlight, NightHighlight);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        night.setColor(QPalette::Disabled, role, NightDisabledText);
    }
    return night;
}

QString AboutText() {
    return QStringLiteral(
               "<b>Orvalis %1</b><p>Measures the focal length of a telescope and camera from a "
               "picture of the Sun or a planet: the disk's size in pixels, the pixel size and "
               "the body's apparent diameter at the exposure's time and place give the "
               "composite focal length and focal ratio; a sub-pixel fit of the limb gives the "
               "precise focal length with its uncertainty and the image scale.</p><p>The "
               "README describes every control and action: %2 when installed, else README.md "
               "in the source tree.</p>")
        .arg(QLatin1String(OrvalisVersion), QLatin1String(ReadmeInstalled));
}

void TMainForm::CreateNightAndAbout() {
    NightModeAction = new QAction(tr("Night mode"), this);
    NightModeAction->setCheckable(true);
    NightModeAction->setShortcut(NightModeKeys);
    connect(NightModeAction, &QAction::toggled, this, [this](bool on) { SetNightMode(on); });
    addAction(NightModeAction);
    AboutAction = new QAction(tr("About Orvalis"), this);
    AboutAction->setShortcut(QKeySequence::HelpContents);
    connect(AboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
    addAction(AboutAction);
    PictureMenu->addSeparator();
    PictureMenu->addActions({NightModeAction, AboutAction});
    const TIniFile ini(FEnvironment.SettingsPath);
    NightModeAction->setChecked(ini.ReadBool(Settings::Section, Settings::NightMode.Name,
                                             Settings::NightMode.Default != 0));
}

void TMainForm::SetNightMode(bool on) {
    FDayPalette = FDayPalette.value_or(palette());
    setPalette(on ? NightPalette() : *FDayPalette);
    const QSignalBlocker quiet(NightModeAction);
    NightModeAction->setChecked(on);
}

QMessageBox* TMainForm::ShowAbout() {
    auto* box = new QMessageBox(QMessageBox::Information, AboutAction->text(), AboutText(),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    box->open();
    return box;
}
