#include "app/OpeningNote.h"

#include "imaging/DiskDetector.h"
#include "workflow/MemoryShortage.h"
#include "imaging/WorkingLevels.h"

#include <QFileInfo>
#include <QLabel>

#include <opencv2/core/hal/interface.h>

namespace {

constexpr int NoteFontPixels = 11; // two lines fit the free room

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// "dim 12-bit data: ..." as the note's sentence: "Dim 12-bit data: ...."; empty stays empty.
QString Sentence(const std::string& words) {
    QString text = QString::fromStdString(words);
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
        text += u'.';
    }
    return text;
}

TNoteText Note(const char* text, const std::string& detail = {}) {
    return {QString::fromUtf8(text), QString::fromStdString(detail)};
}

// The picture was decoded but cannot become the working image.
TNoteText UnusablePicture(const TOpeningFacts& facts, const std::string& detail) {
    if (facts.Channels == 2 || facts.Channels == 4) {
        return Note("Alpha channel: save it without transparency.", detail);
    }
    if (facts.Channels > 1 && facts.Channels != 3) {
        return {QStringLiteral("%1 channels: save it as grey or colour.").arg(facts.Channels),
                QString::fromStdString(detail)};
    }
    if (facts.Depth == CV_8S) {
        return Note("Signed 8-bit samples: save it unsigned.", detail);
    }
    return Note("Not opened: too large for the memory.", detail);
}

TNoteText FocalLengthFailed(const TOpeningFacts& facts, const std::string& detail) {
    if (facts.Optics && !facts.Optics->PixelSize_um.Value) {
        return Note("Pixel size is no number: correct it, then open again.", detail);
    }
    if (facts.Optics && facts.Optics->WholeAperture_mm == 0) {
        return Note("Aperture is no whole number: correct it.", detail);
    }
    return Note("No focal length: check the optics and target.", detail);
}

} // namespace

TNoteText OpeningNoteText(const TOpeningFacts& facts) {
    const TOpening& opening = *facts.Opening;
    if (!facts.FileExists) {
        return Note("Not opened: the file is no longer there.");
    }
    const std::string detail = opening.Failure ? opening.Failure->Message : std::string();
    if (IsNotEnoughMemoryMessage(detail)) {
        return opening.Completed(TOpeningStep::WorkingImage)
                   ? Note("Measuring stopped: not enough memory (see its tip).", detail)
                   : Note("Not opened: not enough memory (see its tip).", detail);
    }
    switch (opening.StoppedAt()) {
    case TOpeningStep::Decode:
        return Note("Not opened: the file could not be decoded (see its tip).", detail);
    case TOpeningStep::WorkingImage:
        return facts.Channels == 0 ? Note("Not opened: no picture could be read from it.", detail)
                                   : UnusablePicture(facts, detail);
    case TOpeningStep::FocalLength:
        return FocalLengthFailed(facts, detail);
    case TOpeningStep::Done:
        break;
    default:
        return Note("Measuring stopped on this picture (see its tip).", detail);
    }
    const QString levels = QString::fromStdString(LevelsNote(opening.Levels));
    if (!opening.DiskFound()) {
        return {QStringLiteral("No disk found: nothing brighter than grey %1.")
                    .arg(OpeningDetectionThreshold),
                levels};
    }
    return {Sentence(LevelsShortNote(opening.Levels)), levels};
}

TNoteText RecentPictureGoneNote(const QString& path) {
    return {QStringLiteral("No longer there: dropped from the recent pictures."), path};
}

TNoteText SeveralDroppedNote(int files, const QString& opened) {
    return {QStringLiteral("%1 files dropped: the first one opened.").arg(files), FileName(opened)};
}

TNoteText FitHintNote(const QString& hint) {
    if (hint.isEmpty()) {
        return {};
    }
    return {hint, QStringLiteral("Ctrl+0 fits the picture in the box, Ctrl+1 shows its actual "
                                 "pixels, Ctrl++ and Ctrl+- or Ctrl+wheel zoom in steps; the "
                                 "picture's menu has them too.")};
}

TOpeningNote::TOpeningNote(QWidget* form, const QRect& place) : FLabel(new QLabel(form)) {
    FLabel->setGeometry(place);
    FLabel->setWordWrap(true);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = FLabel->font();
    font.setPixelSize(NoteFontPixels);
    FLabel->setFont(font);
    FLabel->hide();
}

void TOpeningNote::Show(const TNoteText& note) {
    if (note.Text.isEmpty()) {
        Clear();
        return;
    }
    FLabel->setText(note.Text);
    FLabel->setToolTip(note.Detail.isEmpty() ? note.Text : note.Text + u'\n' + note.Detail);
    FLabel->show();
}

void TOpeningNote::Clear() {
    FLabel->clear();
    FLabel->setToolTip({});
    FLabel->hide();
}
