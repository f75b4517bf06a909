#pragma once

#include "cli/PictureMeasurement.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

// The picture as the window shows it right after opening it with "Auto calculation" ticked:
// the opened picture with its marks (PlanetImage), then the measuring line, the information
// block at the top-left corner and the markers "P1" and "P2". `m` must hold its PlanetImage.
// Drawing text needs a QGuiApplication.
QImage AnnotatedPicture(const TPictureMeasurement& m);

// Names of the annotated pictures of one run: FOLDER/NAME-annotated.png for the picture
// NAME.EXT, with "-2", "-3", ... added where that file was already written in this run or is
// one of the run's own pictures, so nothing is written over a picture or an earlier result.
class TAnnotationNames {
public:
    TAnnotationNames(const QString& folder, const QStringList& pictures);

    QString Next(const QString& picture);

private:
    QString FFolder;
    QSet<QString> FTaken; // absolute paths
};

// Writes `picture` as a PNG file at `path`, creating its folder when missing.
// Throws OrvalisError("cannot write the annotated picture <path>").
void WriteAnnotatedPicture(const QImage& picture, const QString& path);
