#include "cli/AnnotatedPicture.h"

#include "astro/OrvalisError.h"
#include "measure/Canvas.h"
#include "measure/CaptionBlock.h"
#include "measure/Overlays.h"
#include "workflow/FileNameBytes.h"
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

QImage AnnotatedPicture(const TAutomaticMeasurement& m) {
    const TOpening& o = m.Opening;
    QImage shown = o.Bitmap.copy();
    TCanvas canvas(shown);
    DrawAllOverlays(canvas, {o.Placement.Point1, o.Placement.Point2, o.Box, true, TopLeftCorner});
    return WithCaption(shown, CaptionLines(m.Result));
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

QString WriteAnnotatedPicture(const QImage& picture, const QString& planned) {
    const QFileInfo name(planned);
    QDir().mkpath(name.absolutePath()); // a folder that cannot be made fails the write, naming why
    int tried = 0;
    const std::string written =
        SaveNewPicture(picture, FileNameBytes(name.absolutePath()), [&]() -> std::string {
            if (tried++ == 0) {
                return FileNameBytes(name.fileName());
            }
            return FileNameBytes(QStringLiteral("%1-%2.%3")
                                     .arg(name.completeBaseName())
                                     .arg(tried)
                                     .arg(QLatin1String(AnnotatedFormat)));
        });
    return FileNameFromBytes(written);
}
