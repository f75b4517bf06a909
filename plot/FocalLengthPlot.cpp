#include "plot/FocalLengthPlot.h"

#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QPen>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCandlestickSet>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

const QColor CompositeColour(110, 110, 110);
const QColor PreciseColour(25, 90, 200);
const QColor StripColour(128, 128, 128, 45); // grey that shows on a light or a dark plot
constexpr int BandAlpha = 40;                // of 255: a median's band lets the points through
const std::array<QColor, 4> RejectedColours{QColor(210, 30, 30), QColor(140, 30, 160),
                                            QColor(130, 70, 20), QColor(220, 20, 140)};
const std::array<QColor, 4> NoPreciseColours{QColor(240, 140, 0), QColor(180, 150, 0),
                                             QColor(0, 140, 140), QColor(90, 130, 40)};
constexpr double CompositeMarker_px = 12; // a ring around the smaller precise dot
constexpr double PreciseMarker_px = 8;
constexpr double ReasonMarker_px = 11;
constexpr double LineWidth_px = 1.5; // the medians and the rings: over a grid line's 1
constexpr int TitlePixels = 16;
constexpr int GridAlpha = 50;        // of 255: the grid a shade of the text, on any background
constexpr double BarCapsWidth = 0.6; // of the bar's column: caps a reader sees as an error bar
constexpr double BarColumnMost_px = 12;

// The marks of items without a result sit on a hidden 0..1 axis, in a row along the bottom;
// the value axis leaves that share of its span empty below the lowest value.
constexpr double ReasonRow = 0.04;
constexpr double ReasonRoom = 0.12;
constexpr double SpanMargin = 0.08; // above and below the values, of their span
// A flat run (one composite value, say) still spans a few millimetres at any focal length.
constexpr double LeastSpanPerFocalLength = 0.002;
constexpr double LeastSpan_mm = 1;
constexpr int LegendLineCharacters = 36; // a legend entry's lines, at most: the plot keeps its room
constexpr int ItemTicksAbout = 10;       // ticks on the item axis, about
constexpr double ItemMargin = 0.5;       // item numbers beyond the first and last, for their marks

QString Millimetres(double value_mm) {
    return QString::fromStdString(SummaryMillimetres(value_mm));
}

// `text` as a legend entry's HTML, broken into lines of at most LegendLineCharacters between
// words.
QString LegendText(const QString& text) {
    QStringList lines;
    for (const QString& word : text.split(u' ')) {
        if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= LegendLineCharacters) {
            lines.last() += u' ' + word;
        } else {
            lines << word;
        }
    }
    for (QString& line : lines) {
        line = line.toHtmlEscaped();
    }
    return lines.join(QStringLiteral("<br>"));
}

QScatterSeries* Scatter(const QString& name, const QColor& colour, double size,
                        QScatterSeries::MarkerShape shape, bool hollow = false) {
    auto* series = new QScatterSeries;
    series->setName(LegendText(name));
    series->setMarkerShape(shape);
    series->setMarkerSize(size);
    series->setColor(hollow ? QColor(Qt::transparent) : colour);
    series->setBorderColor(colour);
    if (hollow) {
        series->setPen(QPen(colour, LineWidth_px));
    }
    return series;
}

// The least and most of every value the chart draws on the value axis, bars included.
std::pair<double, double> ValueExtent(const TPlotRun& run) {
    double least = INFINITY;
    double most = -INFINITY;
    for (const TItemOutcome& item : run.Items) {
        if (item.FocalLength_mm) {
            least = std::min(least, *item.FocalLength_mm);
            most = std::max(most, *item.FocalLength_mm);
        }
        if (item.Precise_mm) {
            least = std::min(least, *item.Precise_mm - item.PreciseError_mm);
            most = std::max(most, *item.Precise_mm + item.PreciseError_mm);
        }
    }
    return {least, most};
}

bool HasReasons(const TPlotRun& run) {
    return std::any_of(run.Items.begin(), run.Items.end(), [](const TItemOutcome& item) {
        return !item.FocalLength_mm || !item.Precise_mm;
    });
}

QValueAxis* ValueAxis(const TPlotRun& run) {
    auto* axis = new QValueAxis;
    axis->setTitleText(QStringLiteral("focal length (mm)"));
    auto [least, most] = ValueExtent(run);
    if (least > most) {
        least = 0; // nothing measured: a bare axis
        most = 1;
    }
    const double span = std::max({most - least, LeastSpan_mm, LeastSpanPerFocalLength * most});
    const double middle = (least + most) / 2;
    least = std::min(least, middle - span / 2);
    most = std::max(most, middle + span / 2);
    const double below = HasReasons(run) ? ReasonRoom + SpanMargin : SpanMargin;
    axis->setRange(least - below * span, most + SpanMargin * span);
    axis->applyNiceNumbers();
    const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    axis->setLabelFormat(step < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    return axis;
}

// 1, 2 or 5 times a power of ten: the item axis's tick step for `span` items.
double NiceStep(double span) {
    const double rough = std::max(1.0, span / ItemTicksAbout);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10 * power;
}

QValueAxis* ItemAxis(const TPlotRun& run) {
    auto* axis = new QValueAxis;
    axis->setTitleText(run.Axis == TPlotAxis::Frames
                           ? QStringLiteral("frame")
                           : QStringLiteral("picture or frame, in the order measured"));
    double first = 1;
    double last = 1;
    if (!run.Items.empty()) {
        first = run.Items.front().Number;
        last = run.Items.back().Number;
    }
    const double step = NiceStep(last - first);
    axis->setRange(first - ItemMargin, last + ItemMargin);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(first);
    axis->setTickInterval(step);
    axis->setLabelFormat(QStringLiteral("%.0f")); // localised, Qt Charts draws no "%d" label
    return axis;
}

// Items by what they lack, per reason in the order reasons first come, with a count each.
struct TReasonMarks {
    std::vector<std::string> Order;
    std::map<std::string, std::vector<int>> Numbers;
    void Add(const std::string& reason, int number) {
        std::vector<int>& numbers = Numbers[reason];
        if (numbers.empty()) {
            Order.push_back(reason);
        }
        numbers.push_back(number);
    }
};

struct TPlotSeries {
    QScatterSeries* Composite = nullptr;
    QScatterSeries* Precise = nullptr;
    QCandlestickSeries* Bars = nullptr;
    TReasonMarks Rejected;
    TReasonMarks NoPrecise;
};

TPlotSeries ItemPoints(const TPlotRun& run) {
    TPlotSeries s;
    s.Composite = Scatter(QStringLiteral("FL (composite, whole pixels)"), CompositeColour,
                          CompositeMarker_px, QScatterSeries::MarkerShapeCircle, true);
    s.Precise = Scatter(QStringLiteral("precise FL ± its standard error"), PreciseColour,
                        PreciseMarker_px, QScatterSeries::MarkerShapeCircle);
    s.Bars = new QCandlestickSeries;
    for (const TItemOutcome& item : run.Items) {
        if (!item.FocalLength_mm) {
            s.Rejected.Add(item.Rejection, item.Number);
            continue;
        }
        s.Composite->append(item.Number, *item.FocalLength_mm);
        if (!item.Precise_mm) {
            s.NoPrecise.Add(item.NoPrecise, item.Number);
            continue;
        }
        const double value = *item.Precise_mm;
        const double error = item.PreciseError_mm;
        s.Precise->append(item.Number, value);
        s.Bars->append(
            new QCandlestickSet(value, value + error, value - error, value, item.Number));
    }
    return s;
}

void StyleBars(QCandlestickSeries& bars) {
    bars.setPen(QPen(PreciseColour, 1));
    bars.setBrush(PreciseColour);
    bars.setIncreasingColor(PreciseColour);
    bars.setDecreasingColor(PreciseColour);
    bars.setCapsVisible(true);
    bars.setCapsWidth(BarCapsWidth);
    bars.setMaximumColumnWidth(BarColumnMost_px);
}

void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// A line at `value` from one end of the item axis to the other.
QLineSeries* Across(const QValueAxis* x, double value, QObject* parent = nullptr) {
    auto* line = new QLineSeries(parent);
    line->append(x->min(), value);
    line->append(x->max(), value);
    return line;
}

// The area across the item axis from `lower` to `upper`; it owns its edges, which an area
// series does not by itself.
QAreaSeries* Band(const QValueAxis* x, double lower, double upper) {
    auto* band = new QAreaSeries;
    band->setUpperSeries(Across(x, upper, band));
    band->setLowerSeries(Across(x, lower, band));
    return band;
}

// A median across the item axis within the band of its standard error.
void AddMedian(QChart& chart, const QString& name, const std::optional<TRobustSpread>& spread,
               const QColor& colour, Qt::PenStyle style, QValueAxis* x, QValueAxis* y) {
    if (!spread) {
        return;
    }
    QAreaSeries* band =
        Band(x, spread->Median - spread->MedianError, spread->Median + spread->MedianError);
    QColor fill = colour;
    fill.setAlpha(BandAlpha);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    Attach(chart, band, x, y);
    chart.legend()->markers(band).constFirst()->setVisible(false);
    QLineSeries* median = Across(x, spread->Median);
    median->setName(
        LegendText(QStringLiteral("%1 median %2 ± %3 mm")
                       .arg(name, Millimetres(spread->Median), Millimetres(spread->MedianError))));
    median->setPen(QPen(colour, LineWidth_px, style));
    Attach(chart, median, x, y);
}

// One series a reason, its marks in the row along the bottom of the hidden axis.
void AddReasonMarks(TRunChart& plot, const TReasonMarks& marks, const QString& kind,
                    const std::array<QColor, 4>& colours, QScatterSeries::MarkerShape shape,
                    QValueAxis* x, QValueAxis* row) {
    for (std::size_t i = 0; i < marks.Order.size(); ++i) {
        const std::string& reason = marks.Order[i];
        const std::vector<int>& numbers = marks.Numbers.at(reason);
        auto* series = Scatter(QStringLiteral("%1 (%2): %3")
                                   .arg(kind)
                                   .arg(numbers.size())
                                   .arg(QString::fromStdString(reason)),
                               colours[i % colours.size()], ReasonMarker_px, shape);
        for (const int number : numbers) {
            series->append(number, ReasonRow);
        }
        Attach(*plot.Chart, series, x, row);
        plot.ItemSeries.push_back(series);
    }
}

// The strip along the bottom that holds the marks, so that no mark reads as a focal length.
void AddReasonStrip(QChart& chart, TPlotAxis axis, QValueAxis* x, QValueAxis* row) {
    QAreaSeries* strip = Band(x, 0, 2 * ReasonRow);
    strip->setName(LegendText(axis == TPlotAxis::Frames
                                  ? QStringLiteral("along the bottom: frames without a result")
                                  : QStringLiteral("along the bottom: pictures and frames "
                                                   "without a result")));
    strip->setBrush(StripColour);
    strip->setPen(Qt::NoPen);
    Attach(chart, strip, x, row);
}

// The items over the medians, as a later series lies over an earlier one: a click on an
// item is the item's.
void AddItems(TRunChart& plot, const TPlotRun& run, QValueAxis* x, QValueAxis* y) {
    AddMedian(*plot.Chart, QStringLiteral("FL"), run.Summary.Spread(), CompositeColour,
              Qt::DashLine, x, y);
    AddMedian(*plot.Chart, QStringLiteral("precise FL"), run.Summary.PreciseSpread(), PreciseColour,
              Qt::SolidLine, x, y);
    TPlotSeries s = ItemPoints(run);
    StyleBars(*s.Bars);
    Attach(*plot.Chart, s.Bars, x, y);
    plot.Chart->legend()->markers(s.Bars).constFirst()->setVisible(false);
    Attach(*plot.Chart, s.Composite, x, y);
    Attach(*plot.Chart, s.Precise, x, y);
    plot.ItemSeries = {s.Composite, s.Precise};
    plot.ErrorBars = s.Bars;
    auto* row = new QValueAxis;
    row->setRange(0, 1);
    row->setVisible(false);
    plot.Chart->addAxis(row, Qt::AlignRight);
    if (!s.Rejected.Order.empty() || !s.NoPrecise.Order.empty()) {
        AddReasonStrip(*plot.Chart, run.Axis, x, row);
    }
    AddReasonMarks(plot, s.Rejected, QStringLiteral("rejected"), RejectedColours,
                   QScatterSeries::MarkerShapeRotatedRectangle, x, row);
    AddReasonMarks(plot, s.NoPrecise, QStringLiteral("no precise fit"), NoPreciseColours,
                   QScatterSeries::MarkerShapeTriangle, x, row);
}

} // namespace

void FollowPalette(QChart& chart, const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    QColor grid = text;
    grid.setAlpha(GridAlpha);
    chart.setBackgroundBrush(palette.color(QPalette::Window));
    chart.setPlotAreaBackgroundBrush(palette.color(QPalette::Base));
    chart.setPlotAreaBackgroundVisible(true);
    chart.setTitleBrush(text);
    chart.legend()->setLabelColor(text);
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsBrush(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
    }
}

QString RunTitle(const TPlotRun& run) {
    return QStringLiteral("%1: focal length per %2")
        .arg(run.Name, run.Axis == TPlotAxis::Frames ? QStringLiteral("frame")
                                                     : QStringLiteral("picture or frame"));
}

TRunChart RunChart(const TPlotRun& run) {
    TRunChart plot;
    plot.Chart = std::make_unique<QChart>();
    QChart& chart = *plot.Chart;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator); // as the summary writes millimetres
    chart.setLocale(locale);
    chart.setLocalizeNumbers(true);
    chart.setTitle(RunTitle(run));
    QFont title = chart.titleFont();
    title.setPixelSize(TitlePixels);
    title.setBold(true);
    chart.setTitleFont(title);
    chart.legend()->setAlignment(Qt::AlignRight);
    chart.legend()->setShowToolTips(true);
    QValueAxis* x = ItemAxis(run);
    QValueAxis* y = ValueAxis(run);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    AddItems(plot, run, x, y);
    return plot;
}
