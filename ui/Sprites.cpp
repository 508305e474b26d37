/*
 * Builds the full sprite set either from the compiled-in arrays or from a directory. Both ways run
 * through loadAll(), which asks a Source for one image after another by name, and the Source alone
 * decides whether the array or the file is read. Each decoded image then passes checked(), so a
 * set that is returned has the expected sizes and one pixel format. The first bad sprite throws
 * and ends the load, so no partly filled set reaches the caller.
 */
#include "Sprites.h"

#include <stdexcept>
#include <string>

namespace dotrun {

namespace {

// The XPM files of assets/sprites, compiled in as the C arrays they are:
// QImage reads an array with the same decoder it uses for a file, without
// the image reader, which would load and ask every image-format plugin first.
namespace xpm {
#include "../assets/sprites/E1_0.xpm"
#include "../assets/sprites/E1_1.xpm"
#include "../assets/sprites/E2_0.xpm"
#include "../assets/sprites/E2_1.xpm"
#include "../assets/sprites/E3_0.xpm"
#include "../assets/sprites/E3_1.xpm"
#include "../assets/sprites/Kl.xpm"
#include "../assets/sprites/Kn.xpm"
#include "../assets/sprites/Kr.xpm"
#include "../assets/sprites/Kv.xpm"
#include "../assets/sprites/Lh.xpm"
#include "../assets/sprites/Lv.xpm"
#include "../assets/sprites/Neuyz.xpm"
#include "../assets/sprites/Pl_0.xpm"
#include "../assets/sprites/Pl_1.xpm"
#include "../assets/sprites/Pn_0.xpm"
#include "../assets/sprites/Pn_1.xpm"
#include "../assets/sprites/Pr_0.xpm"
#include "../assets/sprites/Pr_1.xpm"
#include "../assets/sprites/Pv_0.xpm"
#include "../assets/sprites/Pv_1.xpm"
#include "../assets/sprites/Ulv.xpm"
#include "../assets/sprites/pust.xpm"
#include "../assets/sprites/rip.xpm"
#include "../assets/sprites/toch.xpm"
}  // namespace xpm

// Only tests and converts; name and from serve the error text, so from is a file path or "the
// program".
QImage checked(const QImage &image, const QString &name, const QString &from, int width, int height)
{
    // QImage reports a failed read as a null image, not by throwing. This test comes first because
    // a null image measures 0 x 0 and would otherwise be reported as a wrong size.
    if (image.isNull())
        throw std::runtime_error("sprite " + name.toStdString() + " cannot be loaded from " + from.toStdString());
    if (image.width() != width || image.height() != height)
        throw std::runtime_error("sprite " + name.toStdString() + " is " + std::to_string(image.width()) + " x " +
                                 std::to_string(image.height()) + " pixels, expected " + std::to_string(width) + " x " +
                                 std::to_string(height));
    // Renderer::viewOf() throws on any other format, and its copy loops count on four bytes a
    // pixel.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Where the sprites come from: the compiled-in arrays, or NAME.xpm files in
// a directory.
class Source {
public:
    explicit Source(const QString &directory) : directory_(directory), files_(true) {}
    Source() = default;

    QImage cell(const char *name, const char *const *data) const { return one(name, data, 20, 20); }
    // The suffixes give each frame its own name for the file and the error text: "Pl" becomes
    // "Pl_0" and "Pl_1".
    std::array<QImage, 2> frames(const char *name, const char *const *frame0, const char *const *frame1) const
    {
        const QString base = QLatin1String(name);
        return {one(base + QLatin1String("_0"), frame0, 20, 20), one(base + QLatin1String("_1"), frame1, 20, 20)};
    }
    QImage one(const QString &name, const char *const *data, int width, int height) const
    {
        // With a directory set, data is ignored, so a missing file is an error and is not replaced
        // by the compiled-in sprite.
        if (!files_)
            return checked(QImage(data), name, QStringLiteral("the program"), width, height);
        const QString path = directory_ + QLatin1Char('/') + name + QLatin1String(".xpm");
        return checked(QImage(path, "XPM"), name, path, width, height);
    }

private:
    QString directory_;
    bool files_ = false;
};

Sprites loadAll(const Source &from)
{
    Sprites s;
    s.pust = from.cell("pust", xpm::pust);
    s.toch = from.cell("toch", xpm::toch);
    s.Neuyz = from.cell("Neuyz", xpm::Neuyz);
    s.Pl = from.frames("Pl", xpm::Pl_0, xpm::Pl_1);
    s.Pr = from.frames("Pr", xpm::Pr_0, xpm::Pr_1);
    s.Pn = from.frames("Pn", xpm::Pn_0, xpm::Pn_1);
    s.Pv = from.frames("Pv", xpm::Pv_0, xpm::Pv_1);
    s.E1 = from.frames("E1", xpm::E1_0, xpm::E1_1);
    s.E2 = from.frames("E2", xpm::E2_0, xpm::E2_1);
    s.E3 = from.frames("E3", xpm::E3_0, xpm::E3_1);
    s.rip = from.cell("rip", xpm::rip);
    s.Kl = from.cell("Kl", xpm::Kl);
    s.Kr = from.cell("Kr", xpm::Kr);
    s.Kv = from.cell("Kv", xpm::Kv);
    s.Kn = from.cell("Kn", xpm::Kn);
    s.Lv = from.cell("Lv", xpm::Lv);
    s.Lh = from.cell("Lh", xpm::Lh);
    // The one sprite larger than a cell: 100 x 60 pixels are 5 x 3 cells of 20, which the renderer
    // splits into 15 pieces.
    s.Ulv = from.one(QStringLiteral("Ulv"), xpm::Ulv, 100, 60);
    return s;
}

}  // namespace

Sprites Sprites::load()
{
    return loadAll(Source());
}

Sprites Sprites::loadFrom(const QString &directory)
{
    return loadAll(Source(directory));
}

}  // namespace dotrun
