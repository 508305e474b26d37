// Dotrun: asks for the player's name, then shows the game window.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QStyleFactory>

#include "Form1.h"
#include "QtPlatform.h"

namespace {

// Without a display Qt would abort with a screenful of plugin errors; one
// clear line serves the user better.
bool displayAvailable()
{
#if defined(Q_OS_LINUX)
    if (std::getenv("QT_QPA_PLATFORM"))
        return true;
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("dotrun: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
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
