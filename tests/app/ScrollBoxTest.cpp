#include "app/MainUnit.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

TEST(ScrollBox, ReportsEachScrollAfterTheContentMoved) {
    TScrollBox box;
    box.resize(300, 200);
    auto* content = new QWidget;
    content->resize(1000, 800);
    box.setWidget(content);
    box.show();
    QList<int> tops;
    QList<int> lefts;
    box.SetOnScrollVert([&](QObject* sender) {
        EXPECT_EQ(sender, &box);
        tops << content->y();
    });
    box.SetOnScrollHorz([&](QObject*) { lefts << content->x(); });
    box.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    box.verticalScrollBar()->setValue(120);
    box.horizontalScrollBar()->setValue(40);
    EXPECT_EQ(tops, (QList<int>{-box.verticalScrollBar()->singleStep(), -120}));
    EXPECT_EQ(lefts, QList<int>{-40});
}

TEST(ScrollBox, TellsWhichBarsAreShown) {
    struct Case {
        QSize Content;
        bool Vertical, Horizontal;
    };
    const Case cases[] = {
        {{100, 100}, false, false},
        {{200, 1000}, true, false},
        {{1000, 100}, false, true},
        {{1000, 1000}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Content.width() << "x" << c.Content.height());
        TScrollBox box;
        box.resize(300, 200);
        auto* content = new QWidget;
        content->resize(c.Content);
        box.setWidget(content);
        box.show();
        EXPECT_EQ(HasVertScrollBar(&box), c.Vertical);
        EXPECT_EQ(HasHorzScrollBar(&box), c.Horizontal);
    }
}

} // namespace
