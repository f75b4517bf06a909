#include "cli/CommandLine.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The manual page's text with roff's escaped hyphens made plain.
QString ManualPageText() {
    QFile page(QStringLiteral(ORVALIS_CLI_MANUAL_PAGE));
    if (!page.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << ORVALIS_CLI_MANUAL_PAGE;
        return {};
    }
    return QString::fromUtf8(page.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
}

// The first captured group of every match, as a set that failure messages print readably.
std::set<std::string> Matches(const QString& text, const QString& pattern) {
    std::set<std::string> found;
    for (const QRegularExpressionMatch& match : QRegularExpression(pattern).globalMatch(text)) {
        found.insert(match.captured(1).toStdString());
    }
    return found;
}

// "orvalis-cli --help" is the source of truth: the manual page names the same long options,
// no more, and the same defaults.
TEST(ManualPage, FollowsTheUsageText) {
    const QString usage = UsageText();
    const QString page = ManualPageText();
    const QString long_option = QStringLiteral(R"((--[a-z][a-z-]*))");
    const std::set<std::string> options = Matches(usage, long_option);
    ASSERT_GE(options.size(), 12); // every option of the usage text, found by the pattern
    EXPECT_EQ(Matches(page, long_option), options);

    const QString default_value = QStringLiteral(R"(\(default ([^)]+)\))");
    const std::set<std::string> defaults = Matches(usage, default_value);
    ASSERT_EQ(defaults.size(), 4); // longitude, latitude, pixel size, aperture
    EXPECT_EQ(Matches(page, default_value), defaults);

    for (const char* command : {"readout", "measure"}) {
        EXPECT_TRUE(page.contains(QStringLiteral(".B orvalis-cli ") + QLatin1String(command)))
            << command;
    }
}

} // namespace
