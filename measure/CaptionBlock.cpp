#include "measure/CaptionBlock.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int CaptionFontPixels = 13;
constexpr int LinePitchPixels = 17;
constexpr int MarginPixels = 6;

QFont CaptionFont() {
    QFont font;
    font.setPixelSize(CaptionFontPixels);
    return font;
}

int WidestLine(const std::vector<std::string>& lines, const QFontMetrics& metrics) {
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    }
    return widest;
}

} // namespace

int CaptionHeight(std::size_t lines) {
    return 2 * MarginPixels + static_cast<int>(lines) * LinePitchPixels;
}

QImage WithCaption(const QImage& picture, const std::vector<std::string>& lines) {
    const QFont font = CaptionFont();
    const QFontMetrics metrics(font);
    const int width = std::max(picture.width(), WidestLine(lines, metrics) + 2 * MarginPixels);
    QImage captioned(width, picture.height() + CaptionHeight(lines.size()), QImage::Format_RGB32);
    captioned.fill(Qt::black);
    QPainter painter(&captioned);
    painter.drawImage(0, 0, picture);
    painter.setFont(font);
    painter.setPen(Qt::white);
    int baseline = picture.height() + MarginPixels + metrics.ascent();
    for (const std::string& line : lines) {
        painter.drawText(MarginPixels, baseline, QString::fromStdString(line));
        baseline += LinePitchPixels;
    }
    return captioned;
}
