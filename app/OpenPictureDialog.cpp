#include "app/OpenPictureDialog.h"

#include "imaging/PictureKinds.h"

#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace {

constexpr int PreviewPixels = 200; // the preview pane is a square of this size
constexpr char AllPictures[] = "All pictures";
constexpr char AllFiles[] = "All files (*)";

QString Entry(std::string_view name, const QStringList& patterns) {
    return QStringLiteral("%1 (%2)").arg(QLatin1String(name), patterns.join(u' '));
}

} // namespace

const QStringList& TOpenPictureDialog::PictureFilters() {
    static const QStringList filters = [] {
        QStringList every_pattern;
        QStringList kinds;
        for (const TPictureKind& kind : PictureKinds()) {
            QStringList patterns;
            for (const std::string_view extension : kind.Extensions) {
                patterns << QStringLiteral("*.") + QLatin1String(extension);
            }
            kinds << Entry(kind.DialogName, patterns);
            every_pattern << patterns;
        }
        return QStringList{Entry(AllPictures, every_pattern)} + kinds +
               QStringList{QLatin1String(AllFiles)};
    }();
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
    FPreview = new QLabel(this);
    FPreview->setFixedSize(PreviewPixels, PreviewPixels);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(FPreview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    }
    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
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
