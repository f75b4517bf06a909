#include "plot/PlotFile.h"

#include "astro/OrvalisError.h"
#include "workflow/PictureWrite.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace {

constexpr char PlotWhat[] = "the plot";
constexpr int PlotDotsPerInch = 96; // a screen's: the chart's point sizes alike in both kinds
constexpr double MetresPerInch = 0.0254;
const QString PngEnding = QStringLiteral(".png");
const QString SvgEnding = QStringLiteral(".svg");

bool EndsWith(const QString& name, const QString& ending) {
    return name.endsWith(ending, Qt::CaseInsensitive);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    throw OrvalisError(std::string("cannot write ") + PlotWhat + " " + path + ": " + reason);
}

// The run's chart laid out at the file's size in a scene of its own, painted on `device`.
void Paint(const TPlotRun& run, QPaintDevice& device) {
    const QRectF area(0, 0, PlotFileWidth, PlotFileHeight);
    QGraphicsScene scene;
    TRunChart plot = RunChart(run);
    QChart* chart = plot.Chart.release();
    scene.addItem(chart); // the scene owns it now
    chart->setGeometry(area);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
}

QByteArray PngBytes(const TPlotRun& run) {
    QImage image(PlotFileWidth, PlotFileHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(PlotDotsPerInch / MetresPerInch));
    image.setDotsPerMeterY(qRound(PlotDotsPerInch / MetresPerInch));
    image.fill(Qt::white);
    Paint(run, image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray SvgBytes(const TPlotRun& run) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize({PlotFileWidth, PlotFileHeight});
    svg.setViewBox(QRect(0, 0, PlotFileWidth, PlotFileHeight));
    svg.setResolution(PlotDotsPerInch);
    svg.setTitle(RunTitle(run));
    Paint(run, svg);
    return bytes;
}

} // namespace

bool IsPlotFileName(const QString& name) {
    return EndsWith(name, PngEnding) || EndsWith(name, SvgEnding);
}

void SavePlot(const TPlotRun& run, const std::string& path,
              const std::vector<std::string>& inputs) {
    const QString name = QString::fromStdString(path);
    if (!IsPlotFileName(name)) {
        Refuse(path, "the name must end in .png or .svg");
    }
    const QByteArray bytes = EndsWith(name, PngEnding) ? PngBytes(run) : SvgBytes(run);
    if (bytes.isEmpty()) {
        Refuse(path, "the picture could not be made");
    }
    SaveFileBytes(bytes.toStdString(), path, inputs, PlotWhat);
}
