// The program's icon: a yellow smiling face in a black-edged disc.
#pragma once

#include <QIcon>

namespace dotrun {

QIcon dotrunIcon();

}  // namespace dotrun
