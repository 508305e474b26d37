#include "Sprites.h"

#include <stdexcept>
#include <string>

namespace dotrun {

namespace {

QImage loadOne(const QString &directory, const QString &name, int width, int height)
{
    const QString path = directory + QLatin1Char('/') + name + QLatin1String(".xpm");
    QImage image(path, "XPM");
    if (image.isNull())
        throw std::runtime_error("sprite " + name.toStdString() + " cannot be loaded from " + path.toStdString());
    if (image.width() != width || image.height() != height)
        throw std::runtime_error("sprite " + name.toStdString() + " is " + std::to_string(image.width()) + " x " +
                                 std::to_string(image.height()) + " pixels, expected " + std::to_string(width) + " x " +
                                 std::to_string(height));
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage cell(const QString &directory, const char *name)
{
    return loadOne(directory, QLatin1String(name), 20, 20);
}

std::array<QImage, 2> frames(const QString &directory, const char *name)
{
    const QString base = QLatin1String(name);
    return {loadOne(directory, base + QLatin1String("_0"), 20, 20),
            loadOne(directory, base + QLatin1String("_1"), 20, 20)};
}

}  // namespace

Sprites Sprites::load()
{
    return loadFrom(QStringLiteral(":/sprites"));
}

Sprites Sprites::loadFrom(const QString &directory)
{
    Sprites s;
    s.pust = cell(directory, "pust");
    s.toch = cell(directory, "toch");
    s.Neuyz = cell(directory, "Neuyz");
    s.Pl = frames(directory, "Pl");
    s.Pr = frames(directory, "Pr");
    s.Pn = frames(directory, "Pn");
    s.Pv = frames(directory, "Pv");
    s.E1 = frames(directory, "E1");
    s.E2 = frames(directory, "E2");
    s.E3 = frames(directory, "E3");
    s.rip = cell(directory, "rip");
    s.Kl = cell(directory, "Kl");
    s.Kr = cell(directory, "Kr");
    s.Kv = cell(directory, "Kv");
    s.Kn = cell(directory, "Kn");
    s.Lv = cell(directory, "Lv");
    s.Lh = cell(directory, "Lh");
    s.Ulv = loadOne(directory, QStringLiteral("Ulv"), 100, 60);
    return s;
}

}  // namespace dotrun
