/*
 * Reads the locale's decimal point; a non-ASCII one, such as U+066B, gives a dot.
 */
#include "Platform.h"

#include <QLocale>

namespace dotrun {

char systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

}  // namespace dotrun
