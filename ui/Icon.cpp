#include "Icon.h"

#include <QImage>
#include <QPixmap>

namespace dotrun {

namespace {

// The icon's XPM files (assets/icon) compiled in as
// the C arrays they are: QImage decodes an array without the image reader,
// which would first load and ask every image-format plugin.
#include "../assets/icon/dotrun16.xpm"
#include "../assets/icon/dotrun32.xpm"

}  // namespace

QIcon dotrunIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(QImage(dotrun32)));
    icon.addPixmap(QPixmap::fromImage(QImage(dotrun16)));
    return icon;
}

}  // namespace dotrun
