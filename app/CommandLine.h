#pragma once

#include <QString>
#include <QStringList>

// The program's own options, --help and --version. Everything else on the command line keeps its
// meaning: Qt's options (-platform, -style, ...) go to the application object, the rest (nothing,
// a data source, or a server and a database) to the login window.
namespace CommandLine {

enum class Request
{
    Run,
    Help,
    Version,
};

// What the arguments (the program's name first) ask for. Options it does not know are left alone:
// they may be Qt's.
Request parse(const QStringList &arguments);

// "zemra-erp 0.1 (build: 20261212.45296)": the version and the build stamp, as the login window shows it.
QString versionText();

// The usage, the options and the positional arguments.
QString helpText();

// Answers --help or --version on standard output before any window or connection exists, so it
// works without a display; true when the program has nothing more to do.
bool answered(int &argc, char **argv);

} // namespace CommandLine
