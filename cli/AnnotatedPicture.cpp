#include "cli/AnnotatedPicture.h"

#include "astro/OrvalisError.h"
#include "measure/Canvas.h"
#include "measure/CaptionBlock.h"
#include "measure/Overlays.h"
#include "workflow/PictureWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char AnnotatedSuffix[] = "-annotated";
constexpr char AnnotatedFormat[] = "png";
const TPoint TopLeftCorner{0, 0}; // the view of a freshly opened picture is not scrolled

QString Absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QImage AnnotatedPicture(const TPictureMeasurement& m, const TResultInputs& result) {
    QImage shown = m.PlanetImage.copy();
    TCanvas canvas(shown);
    DrawAllOverlays(canvas, {m.Point1, m.Point2, m.Box, true, TopLeftCorner});
    return WithCaption(shown, CaptionLines(result));
}

TAnnotationNames::TAnnotationNames(const QString& folder, const QStringList& pictures)
    : FFolder(folder) {
    for (const QString& picture : pictures) {
        FTaken.insert(Absolute(picture));
    }
}

QString TAnnotationNames::Next(const QString& picture) {
    const QString stem = QDir(FFolder).filePath(QFileInfo(picture).completeBaseName() +
                                                QLatin1String(AnnotatedSuffix));
    QString path = stem + u'.' + QLatin1String(AnnotatedFormat);
    for (int n = 2; FTaken.contains(Absolute(path)); ++n) {
        path = QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(QLatin1String(AnnotatedFormat));
    }
    FTaken.insert(Absolute(path));
    return path;
}

QString WriteAnnotatedPicture(const QImage& picture, TAnnotationNames& names,
                              const QString& source) {
    QDir().mkpath(names.Folder()); // a folder that cannot be made fails the write, naming why
    const std::string written =
        SaveNewPicture(picture, QFile::encodeName(names.Folder()).toStdString(), [&] {
            return QFile::encodeName(QFileInfo(names.Next(source)).fileName()).toStdString();
        });
    return QFile::decodeName(QByteArray::fromStdString(written));
}
