// The 25 sprite bitmaps, decoded from the XPM files (assets/sprites)
// compiled into the program.
#pragma once

#include <array>

#include <QImage>
#include <QString>

namespace dotrun {

struct Sprites {
    QImage pust, toch, Neuyz;              // codes 0, 1, 2
    std::array<QImage, 2> Pl, Pr, Pn, Pv;  // codes 3..6, frames 0 and 1
    std::array<QImage, 2> E1, E2, E3;      // red, blue, frightened
    QImage rip;                            // code 9
    QImage Kl, Kr, Kv, Kn, Lv, Lh;         // codes 11..16
    QImage Ulv;                            // code 17, 100 x 60

    // Loads every sprite as Format_RGB32. Throws std::runtime_error naming a
    // sprite that is missing or has the wrong size.
    static Sprites load();

    // The same from a directory holding NAME.xpm files, such as
    // assets/sprites. Frames are stored as NAME_0 and NAME_1.
    static Sprites loadFrom(const QString &directory);
};

}  // namespace dotrun
