#pragma once

#include "workflow/AutomaticMeasurement.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

// The picture as the window shows it right after opening it with "Auto calculation" ticked:
// the opened picture with its marks (the opening's bitmap), then the measuring line, the
// information block at the top-left corner and the markers "P1" and "P2", with the result's
// caption block beneath (measure/CaptionBlock.h). `m` must hold its bitmap. Drawing text needs
// a QGuiApplication.
QImage AnnotatedPicture(const TAutomaticMeasurement& m);

// Names of the annotated pictures of one run: FOLDER/NAME-annotated.png for the picture
// NAME.EXT, with "-2", "-3", ... added where that file was already written in this run or is
// one of the run's own pictures; WriteAnnotatedPicture goes on to the next name where the
// folder has one already, so nothing is ever written over.
class TAnnotationNames {
public:
    TAnnotationNames(const QString& folder, const QStringList& pictures);

    QString Next(const QString& picture);
    const QString& Folder() const { return FFolder; }

private:
    QString FFolder;
    QSet<QString> FTaken; // absolute paths
};

// Writes `picture` as a PNG file at `planned` (TAnnotationNames::Next), or where a file is
// there already at the next free NAME-annotated-2.png, -3, ... (workflow/PictureWrite.h),
// creating the folder when missing; returns the path written. Safe from several threads.
// Throws OrvalisError("cannot write the annotated picture <path>: <reason>").
QString WriteAnnotatedPicture(const QImage& picture, const QString& planned);
