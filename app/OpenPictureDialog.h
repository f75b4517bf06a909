#pragma once

#include <QFileDialog>

class QLabel;

// The open-picture dialog "Open pictures": one existing file, the file-type list made from the
// picture kinds (imaging/PictureKinds.h): "All pictures" of every kind, chosen when it opens,
// one entry per kind, then "All files"; and a preview of the selected file.
class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit TOpenPictureDialog(QWidget* parent = nullptr);

    // The entries of the file-type list, in order.
    static const QStringList& PictureFilters();

    // Shows `path` reduced into the preview pane; a file that is no picture shows nothing.
    void ShowPreview(const QString& path);
    const QLabel* Preview() const { return FPreview; }

private:
    QLabel* FPreview = nullptr;
};
