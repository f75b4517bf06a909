// The window's memory of pictures (the recent list, the dialog's folder) and the note that
// tells how an opening ended.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/OpeningWorker.h"
#include "app/PictureZoom.h"
#include "workflow/FileNameBytes.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>

namespace {

const QKeySequence RecentPicturesKey(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
constexpr int NoteGap = 8; // pixels kept clear of the neighbours

// A name as the menu shows it: bytes that are no UTF-8 as "\xE9", "&" kept from the mnemonics.
QString Shown(const QString& name) {
    return QString::fromStdString(PrintableFileName(name)).replace(u'&', QStringLiteral("&&"));
}

// "&1  name.png  (folder)": the digit chooses it from the keyboard.
QString RecentEntryText(int place, const QString& path) {
    const QString folder = FolderOfFileName(path);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return QStringLiteral("&%1  %2  (%3)").arg(place + 1).arg(Shown(name), Shown(folder));
}

} // namespace

void TMainForm::CreateOpeningNote() {
    // The top strip between the date caption and "Longitude" is the one free room that takes
    // two lines: the bottom row is full once "FL = ..." grows with its digits.
    const int left = Label1->geometry().right() + NoteGap;
    const int right = Label14->x() - NoteGap;
    const QRect place(left, 1, right - left, SpinEdit1->y() - 2);
    FOpeningNote = std::make_unique<TOpeningNote>(this, place);
    OpeningNoteLabel = FOpeningNote->Label();
}

void TMainForm::ConnectRecentPictures() {
    auto* recent = new QShortcut(RecentPicturesKey, this);
    connect(recent, &QShortcut::activated, this,
            [this] { RunHandler([this] { ShowRecentPictures(); }); });
    // Over the picture a right press starts a measurement; the menu waits for its release
    // (Image1MouseUp). Beside the picture, and from the menu key, it opens at once.
    Image1->setContextMenuPolicy(Qt::PreventContextMenu);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OpenPictureMenu(ScrollBox1->mapToGlobal(at)); });
}

void TMainForm::FillRecentMenu(QMenu& menu) {
    menu.clear();
    const QStringList recent = FPictureHistory.Recent;
    for (int place = 0; place < recent.size(); ++place) {
        const QString path = recent[place];
        QAction* entry = menu.addAction(RecentEntryText(place, path));
        connect(entry, &QAction::triggered, this,
                [this, path] { RunHandler([this, path] { OpenRecentPicture(path); }); });
    }
    if (recent.isEmpty()) {
        menu.addAction(QStringLiteral("No recent pictures"))->setEnabled(false);
    }
}

QMenu* TMainForm::NewRecentMenu(QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("&Recent pictures"), parent);
    FillRecentMenu(*menu);
    return menu;
}

void TMainForm::ShowRecentPictures() {
    QMenu* menu = NewRecentMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Button1->mapToGlobal(QPoint(0, 0)));
}

// The picture menu's first entries: "Open Image..." and the recent pictures as they are
// each time the menu shows.
void TMainForm::AddOpeningEntries(QMenu& menu) {
    QAction* open = menu.addAction(QStringLiteral("&Open Image..."));
    open->setShortcut(QKeySequence::Open); // shown only: the window's own shortcut runs it
    connect(open, &QAction::triggered, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });
    QMenu* recent = menu.addMenu(QStringLiteral("&Recent pictures"));
    recent->menuAction()->setShortcut(RecentPicturesKey);
    connect(&menu, &QMenu::aboutToShow, this, [this, recent] { FillRecentMenu(*recent); });
}

void TMainForm::OpenRecentPicture(const QString& path) {
    if (FOpeningBusy) {
        return;
    }
    if (FileKindOf(path) != TFileKind::Regular) {
        FPictureHistory.Forget(path);
        FOpeningNote->Show(RecentPictureGoneNote(path));
        return;
    }
    OpenPictureFile(path);
}

void TMainForm::StartDialogInLastFolder() {
    if (FileKindOf(FPictureHistory.Folder) == TFileKind::Folder) {
        OPD1->setDirectory(FPictureHistory.Folder);
    }
}

void TMainForm::NoteOpening(const QString& path, const TWorkedOpening& worked,
                            const TOpeningRequest& request) {
    const TFileKind kind = FileKindOf(path);
    if (kind == TFileKind::Regular) {
        FPictureHistory.Folder = FolderOfFileName(AbsoluteFileName(path));
    }
    if (worked.Opening.Completed(TOpeningStep::WorkingImage)) {
        FPictureHistory.Opened(path);
    }
    const TNoteText note = OpeningNoteText({kind != TFileKind::Missing, worked.Channels,
                                            worked.Depth, &worked.Opening, &request.Optics});
    if (FOpeningRemark.Text.isEmpty() && worked.Opening.Completed(TOpeningStep::WorkingImage)) {
        FOpeningRemark = FitHintNote(PictureZoom->FitHint(PlanetImage.size()));
    }
    FOpeningNote->Show(note.Text.isEmpty() ? FOpeningRemark : note);
}
