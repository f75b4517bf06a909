#pragma once

#include "app/MainUnit.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

// The program's real window for the benchmarks, offscreen: a fixed clock (2015-03-01 09:00
// in the benchmark's zone, Jupiter chosen), "Auto calculation" ticked, its settings file in
// a temporary folder, the open-picture dialog answering with the picture to open, and the
// error report kept so that a benchmark can tell a failed opening.
class TBenchWindow {
public:
    TBenchWindow();
    ~TBenchWindow();

    TMainForm& Form() { return *FForm; }

    // The window's loading alone (LoadGraphicImage): no dialog, no shown copy, no repaint.
    void Load(const std::string& path);
    // "Open Image" chose `path`, then the window repaints what the opening changed.
    void OpenAndShow(const QString& path);
    // Delivers the pending repaints, as the event loop does before the user sees a frame.
    static void Repaint();

    // Mouse events on the picture at image pixel (x, y), as the window system sends them.
    void Press(int x, int y);
    void Move(int x, int y);
    void Release(int x, int y);

    // The error reports since the window was made; empty when all went well.
    const QStringList& Errors() const { return FErrors; }

private:
    QTemporaryDir FFolder;
    QString FChosen;
    QStringList FErrors;
    std::unique_ptr<TMainForm> FForm;
};
