#include "app/WindowCommandLine.h"

#include <OrvalisVersion.h>

TWindowCommand WindowCommand(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break; // a picture named "--help" follows
        }
        if (argument == "--help" || argument == "-h") {
            return TWindowCommand::Help;
        }
        if (argument == "--version") {
            return TWindowCommand::Version;
        }
    }
    return TWindowCommand::Window;
}

std::optional<std::string> PictureArgument(const std::vector<std::string>& arguments) {
    const std::size_t first = !arguments.empty() && arguments.front() == "--" ? 1 : 0;
    if (first >= arguments.size()) {
        return std::nullopt;
    }
    return arguments[first];
}

QString WindowUsageText() {
    return QStringLiteral(
        "Usage: orvalis [QT OPTION]... [[--] FILE]\n"
        "       orvalis --help | --version\n"
        "\n"
        "Opens the window that measures the composite focal length of a telescope and camera\n"
        "from a picture of the Sun or a planet. With FILE (a picture, a FITS file or a SER\n"
        "video), opens it as \"Open Image\" would.\n"
        "\n"
        "  -h, --help     print this text and exit\n"
        "  --version      print the version and exit\n"
        "\n"
        "Qt's own options (-platform, -style, -stylesheet, ...) are taken by Qt.\n"
        "The settings are kept in $XDG_CONFIG_HOME/orvalis/orvalis.ini (see orvalis(1)).\n");
}

QString WindowVersionText() {
    return QStringLiteral("orvalis %1\n").arg(QLatin1String(OrvalisVersion));
}
