#include "app/CommandLine.h"

#include "app/BuildStamp.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace CommandLine {

namespace {

const QString programName = QStringLiteral("zemra-erp");

// One parser for parsing and for the help text, so the two never disagree.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
                            QStringLiteral("Print this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Print the version and the build stamp and exit.")};

    Parser()
    {
        parser.addOption(help);
        parser.addOption(version);
        // "-platform" is one of Qt's options, not -p -l -a ... of ours.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral(
            "ZEMRA.ERP, the desktop client of a manufacturing ERP.\n"
            "\n"
            "Without arguments it connects through the ODBC data source \"zemra_erp_dev\"; one argument\n"
            "names another ODBC data source; two name a PostgreSQL server and a database, connected\n"
            "directly on port 5432 (the port in PGPORT when it is set)."));
        parser.addPositionalArgument(
            QStringLiteral("data-source"),
            QStringLiteral("An ODBC data source, or a server followed by a database."),
            QStringLiteral("[data-source | server database]"));
    }
};

QStringList argumentsOf(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

Request parse(const QStringList &arguments)
{
    Parser p;
    // False only for options we do not know, which are Qt's business.
    p.parser.parse(arguments);
    if (p.parser.isSet(p.help))
        return Request::Help;
    if (p.parser.isSet(p.version))
        return Request::Version;
    return Request::Run;
}

QString versionText()
{
    const BuildStamp stamp = currentBuildStamp();
    return QStringLiteral("%1 %2 (build: %3.%4)")
        .arg(programName, QStringLiteral(ZEMRA_VERSION))
        .arg(stamp.date)
        .arg(stamp.time);
}

QString helpText()
{
    return Parser().parser.helpText();
}

bool answered(int &argc, char **argv)
{
    const Request request = parse(argumentsOf(argc, argv));
    if (request == Request::Run)
        return false;
    // Only for the program name in the usage line; no display is opened.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(programName);
    const QString text = request == Request::Help ? helpText() : versionText() + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

} // namespace CommandLine
