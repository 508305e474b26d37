// Writes the program's icon as a PNG of a given size for the desktop's icon
// theme: the XPM art whose size divides the target best, enlarged by a whole
// factor with nearest-neighbour sampling, so every art pixel stays a sharp
// square.
//
//   icon_png SIZE OUT.png ART.xpm...
#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QString>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fputs("usage: icon_png SIZE OUT.png ART.xpm...\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    QImage best;
    for (int k = 3; k < argc; ++k) {
        QImage art(QString::fromLocal8Bit(argv[k]));
        if (art.isNull() || art.width() != art.height()) {
            std::fprintf(stderr, "icon_png: %s is not a square image\n", argv[k]);
            return 1;
        }
        // The largest art that fits a whole number of times.
        if (size % art.width() == 0 && art.width() > best.width())
            best = art;
    }
    if (best.isNull()) {
        std::fprintf(stderr, "icon_png: no art divides %d pixels\n", size);
        return 1;
    }
    const QImage scaled =
        best.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
