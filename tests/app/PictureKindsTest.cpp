#include "imaging/PictureKinds.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QString SourceFile(const char* path) {
    QFile file(QStringLiteral(ORVALIS_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

QSet<QString> Names(const std::vector<std::string_view>& words) {
    QSet<QString> names;
    for (const std::string_view word : words) {
        names.insert(QString::fromUtf8(word.data(), qsizetype(word.size())));
    }
    return names;
}

// The set in order, readable in a failure's message.
std::string Listed(const QSet<QString>& set) {
    QStringList sorted(set.begin(), set.end());
    sorted.sort();
    return sorted.join(QStringLiteral(", ")).toStdString();
}

QSet<QString> TableMimeTypes() {
    QSet<QString> types;
    for (const TPictureKind& kind : PictureKinds()) {
        types += Names(kind.MimeTypes);
    }
    return types;
}

QSet<QString> TableNames() {
    std::vector<std::string_view> names;
    for (const TPictureKind& kind : PictureKinds()) {
        names.push_back(kind.Name);
    }
    return Names(names);
}

// The AppStream list item on the disk's detection: "... in A, B and C files".
QSet<QString> AppStreamKinds(const QString& metainfo) {
    QXmlStreamReader xml(metainfo);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("li")) {
            const QString item = xml.readElementText().simplified();
            static const QRegularExpression list(QStringLiteral("^Automatic detection of the "
                                                                "disk in (.*) files$"));
            const QRegularExpressionMatch match = list.match(item);
            if (match.hasMatch()) {
                static const QRegularExpression separators(QStringLiteral(", | and "));
                const QStringList kinds = match.captured(1).split(separators);
                return QSet<QString>(kinds.begin(), kinds.end());
            }
        }
    }
    ADD_FAILURE() << "no list item on the disk's detection";
    return {};
}

TEST(PictureKinds, DesktopEntryOffersTheMimeTypesOfEveryKind) {
    static const QRegularExpression line(QStringLiteral("^MimeType=(.*)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match =
        line.match(SourceFile("packaging/org.example.orvalis.desktop"));
    ASSERT_TRUE(match.hasMatch());
    const QStringList types = match.captured(1).split(u';', Qt::SkipEmptyParts);
    EXPECT_EQ(Listed(QSet<QString>(types.begin(), types.end())), Listed(TableMimeTypes()));
}

TEST(PictureKinds, AppStreamAndReadmeNameEveryKind) {
    EXPECT_EQ(Listed(AppStreamKinds(SourceFile("packaging/org.example.orvalis.metainfo.xml"))),
              Listed(TableNames()));
    const QString readme = SourceFile("README.md");
    for (const QString& name : TableNames()) {
        EXPECT_TRUE(readme.contains(
            QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)))))
            << name.toStdString();
    }
}

} // namespace
