// Dotrun: asks for the player's name, then shows the game window.
#include <cstdio>

#include <QApplication>
#include <QStyleFactory>

#include "CommandLine.h"
#include "Form1.h"
#include "QtPlatform.h"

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

    dotrun::QtPlatform platform;
    dotrun::Form1 form(platform);
    if (!form.startUp())
        return 0;
    form.showCentered();
    return app.exec();
}
