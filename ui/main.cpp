// Dotrun: asks for the player's name, then shows the game window.
#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QStyleFactory>

#include "CommandLine.h"
#include "FileLocations.h"
#include "Form1.h"
#include "QtPlatform.h"

namespace {

// Interim: the platform still has one directory for both files. It is the
// level's directory, which is the program's directory in a portable copy and
// the user's data directory when the user keeps a map.dat there; an installed
// copy that reads the shared map.dat still cannot keep its scores until the
// platform takes the two locations apart.
class LocatedPlatform : public dotrun::QtPlatform {
public:
    QString programDirectory() const override { return QFileInfo(dotrun::locateFiles().levelFile).absolutePath(); }
};

}  // namespace

int main(int argc, char *argv[])
{
    if (const auto status = dotrun::handleCommandLine(argc, argv))
        return *status;
    // Without a display Qt would abort with a screenful of plugin errors; one
    // clear line serves the user better.
    if (!dotrun::displayAvailable()) {
        std::fputs("dotrun: no display found (DISPLAY or WAYLAND_DISPLAY is not set for the chosen platform); "
                   "start it from a graphical desktop session.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    LocatedPlatform platform;
    dotrun::Form1 form(platform);
    if (!form.startUp())
        return 0;
    form.showCentered();
    return app.exec();
}
