#include "cli/CliOutput.h"

#include "astro/DateTime.h"
#include "astro/NumberFormat.h"
#include "measure/Overlays.h"
#include "workflow/FileNameBytes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

double Number(long double value) {
    return static_cast<double>(value);
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QJsonArray PointJson(const TPoint& point) {
    return {point.X, point.Y};
}

QJsonObject BoxJson(const TCvBox2D& box) {
    return {{"center", QJsonArray{box.center.x, box.center.y}},
            {"width", box.size.width},
            {"height", box.size.height},
            {"angle_deg", box.angle}};
}

const char* LevelsUseName(TLevelsUse use) {
    return use == TLevelsUse::BrightSky ? "bright sky" : "dim disk";
}

QJsonObject LevelsJson(const TWorkingLevels& levels) {
    return {{"use", LevelsUseName(levels.Use)},
            {"black", levels.Black},
            {"white", levels.White},
            {"full_scale_bits", levels.FullScaleBits},
            {"note", Text(LevelsNote(levels))}};
}

} // namespace

QString ShownName(const QString& file) {
    return QString::fromStdString(PrintableFileName(file));
}

std::string ReadoutText(const TReadoutReport& report) {
    // Each text begins with a blank, as the window's fields show it.
    return "UTC:" + report.UniversalTime + "\nPhysical:" + report.Readout.Physical +
           "\nSystem:" + report.Readout.System + "\n" +
           Format("Diameter in arc seconds: %.1f\n",
                  {static_cast<long double>(report.Readout.ADArcSec)});
}

QJsonObject ReadoutJson(const TReadoutReport& report) {
    const TReadout& r = report.Readout;
    return {{"target", QLatin1String(Targets()[report.TargetIndex].Text)},
            {"ut", QString::fromStdString(IsoUtcText(report.UT))},
            {"utc", Text(report.UniversalTime)},
            {"physical", Text(r.Physical)},
            {"system", Text(r.System)},
            {"day", Number(report.Day)},
            {"diameter_deg", Number(r.DiameterDeg)},
            {"diameter_arcsec", r.ADArcSec},
            {"magnitude", Number(r.Magnitude)},
            {"phase_percent", Number(r.PhasePercent)},
            {"altitude_deg", Number(r.AltitudeDeg)},
            {"illumination", Number(r.Illumination)},
            {"central_meridian_1_deg", Number(r.CentralMeridian1)},
            {"central_meridian_2_deg", Number(r.CentralMeridian2)},
            {"central_meridian_3_deg", Number(r.CentralMeridian3)}};
}

std::string MeasurementText(const QString& file, const TAutomaticMeasurement& m) {
    const TOpening& o = m.Opening;
    std::string text = PrintableFileName(file) + ": ";
    if (o.DiskFound()) {
        text += CompositeFLText(*o.FocalLength);
        for (const std::string& row :
             InformationRows(o.Placement.Point1, o.Placement.Point2, &o.Box)) {
            text += row; // each row begins with its blank
        }
    } else {
        text += NoDiskMessage();
    }
    if (o.Levels.Own()) {
        text += " [" + LevelsNote(o.Levels) + "]";
    }
    return text;
}

QJsonObject MeasurementJson(const QString& file, const TAutomaticMeasurement& m,
                            const QString& annotated_path) {
    const TOpening& o = m.Opening;
    const TPlacement& points = o.Placement;
    QJsonObject object{{"file", ShownName(file)},
                       {"box", BoxJson(o.Box)},
                       {"point1", PointJson(points.Point1)},
                       {"point2", PointJson(points.Point2)},
                       {"distance_px", CalcPointLength(points.Point1, points.Point2)},
                       {"arcsec", m.Readout.Readout.ADArcSec},
                       {"focal_length_mm", o.FocalLength->FocalLengthMm},
                       {"focal_ratio", Number(o.FocalLength->FocalRatio)}};
    if (!o.DiskFound()) {
        object.insert("focal_length_mm", QJsonValue::Null);
        object.insert("focal_ratio", QJsonValue::Null);
        object.insert("no_disk", Text(NoDiskMessage()));
    }
    if (o.Levels.Own()) {
        object.insert("levels", LevelsJson(o.Levels));
    }
    if (!annotated_path.isEmpty()) {
        object.insert("annotated", ShownName(annotated_path));
    }
    return object;
}

QJsonObject FailureJson(const QString& file, const std::string& message) {
    return {{"file", ShownName(file)}, {"error", Text(message)}};
}

std::string JsonLine(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
