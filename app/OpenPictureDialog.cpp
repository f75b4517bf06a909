#include "app/OpenPictureDialog.h"

#include <QFileSystemModel>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>

namespace {

constexpr int PreviewPixels = 200; // the preview pane is a square of this size

} // namespace

const QStringList& TOpenPictureDialog::PictureFilters() {
    static const QStringList filters{
        QStringLiteral(
            "All (*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff;*.fits;*.fit;*.fts;*.ser)"),
        QStringLiteral("GIF Image (*.gif)"),
        QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"),
        QStringLiteral("Portable Network Graphics (*.png)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("TIFF Images (*.tif *.tiff)"),
        QStringLiteral("FITS Images (*.fits *.fit *.fts)"),
        QStringLiteral("SER Videos (*.ser)"),
    };
    return filters;
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Open pictures")) {
    // The preview pane needs Qt's own dialog; a desktop's native one takes no extra widget.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(PictureFilters());
    selectNameFilter(PictureFilters().first());
    MatchFilterPatterns(PictureFilters().first());
    // Qt applies a chosen entry's patterns first, then tells of the choice.
    connect(this, &QFileDialog::filterSelected, this, &TOpenPictureDialog::MatchFilterPatterns);
    FPreview = new QLabel(this);
    FPreview->setFixedSize(PreviewPixels, PreviewPixels);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(FPreview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    }
    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
}

void TOpenPictureDialog::MatchFilterPatterns(const QString& filter) {
    // Qt takes the text between the last parentheses apart at blanks only, so "*.gif;*.jpg"
    // would be one pattern that names no file; the list keeps its ";" as it reads.
    static const QRegularExpression Patterns(QStringLiteral("\\(([^()]*)\\)$"));
    static const QRegularExpression Separators(QStringLiteral("[;\\s]+"));
    const QRegularExpressionMatch match = Patterns.match(filter);
    auto* model = findChild<QFileSystemModel*>();
    if (!match.hasMatch() || !model)
        return;
    model->setNameFilters(match.captured(1).split(Separators, Qt::SkipEmptyParts));
}

void TOpenPictureDialog::ShowPreview(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false); // as the decoder: the file's own orientation
    const QSize size = reader.size();
    if (size.isValid()) {
        reader.setScaledSize(
            size.scaled(PreviewPixels, PreviewPixels, Qt::KeepAspectRatio).boundedTo(size));
    }
    const QImage picture = reader.read();
    FPreview->setPixmap(QPixmap::fromImage(picture));
}
