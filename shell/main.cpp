// belvox: the desktop program.
#include <QApplication>

#include "shell/AnnouncerApp.h"
#include "shell/ProgramIcon.h"
#include "shell/StartupRules.h"

int main(int argc, char** argv) {
    // The command line as given, before Qt takes its own options out of argv.
    const std::string commandLine = JoinCommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belvox"));
    QApplication::setApplicationVersion(QStringLiteral(BELVOX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("belvox"));
    QApplication::setWindowIcon(ProgramIcon());
    CAnnouncerApp theApp;
    return theApp.InitInstance(commandLine);
}
