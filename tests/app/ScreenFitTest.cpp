#include "MainFormFixture.h"

#include "app/ScreenFit.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// A desktop panel's height, taken off the screen as its available area.
constexpr int PanelHeight = 32;
constexpr int TitleBar = 40; // what a desktop's title bar takes, as the host allows

// Screens in logical pixels, as Qt sees them: 150 % scaling shows 1920 x 1080 as 1280 x 720.
struct TScreenCase {
    const char* Name;
    QRect Available;
    bool Hosted;
};

class ScreenFit : public MainFormTest, public ::testing::WithParamInterface<TScreenCase> {};

// The whole window is reachable: on a small screen its host fits the free area with its frame,
// scrolls to the bottom row ("Open Image"), and carries the window's title.
TEST_P(ScreenFit, TheWindowFitsTheScreenWhole) {
    const TScreenCase& screen = GetParam();
    TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
    f.hide();
    const std::unique_ptr<TScreenFitHost> host = FitToScreen(f, screen.Available);
    ASSERT_EQ(host != nullptr, screen.Hosted);
    QWidget& window = host ? static_cast<QWidget&>(*host) : f;
    PlaceOnScreen(window, screen.Available);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The frame's top-left as placed, and the window's size with a desktop's title bar and
    // borders (offscreen has none of its own).
    const QRect framed(window.frameGeometry().topLeft(), window.size() + QSize(8, TitleBar + 4));
    EXPECT_TRUE(screen.Available.contains(framed))
        << framed.width() << "x" << framed.height() << "+" << framed.x() << "+" << framed.y();
    if (!host) {
        return;
    }
    EXPECT_EQ(host->windowTitle(), f.windowTitle());
    EXPECT_EQ(f.size(), QSize(662, 734)) << "the form keeps its layout";
    for (QWidget* corner : {static_cast<QWidget*>(f.Button1), static_cast<QWidget*>(f.Label1)}) {
        host->ensureWidgetVisible(corner, 0, 0);
        const QRect seen(corner->mapTo(host->viewport(), QPoint(0, 0)), corner->size());
        EXPECT_TRUE(host->viewport()->rect().contains(seen)) << corner->metaObject()->className();
    }
    EXPECT_LE(host->maximumWidth(), 662 + host->verticalScrollBar()->sizeHint().width() + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFit,
    ::testing::Values(TScreenCase{"Laptop1366x768", {0, 0, 1366, 768 - PanelHeight}, true},
                      TScreenCase{"FullHdAt150", {0, 0, 1280, 720 - PanelHeight}, true},
                      TScreenCase{"FullHdAt100", {0, 0, 1920, 1080 - PanelHeight}, false},
                      TScreenCase{"PanelOnTop", {0, 30, 1920, 1050}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
