#include "Icon.h"

namespace dotrun {

QIcon dotrunIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon/dotrun32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icon/dotrun16.xpm"), QSize(16, 16));
    return icon;
}

}  // namespace dotrun
