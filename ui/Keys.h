// The keys the board surface reacts to, in one table: the virtual-key code
// the rules take, the Qt key that gives it, and the name a script writes.
#pragma once

#include <Qt>

#include "Game.h"

namespace dotrun {

struct BoardKey {
    int virtualKey;
    Qt::Key qtKey;
    const char *name;
};

inline constexpr BoardKey BoardKeys[] = {
    {VkLeft, Qt::Key_Left, "Left"}, {VkUp, Qt::Key_Up, "Up"}, {VkRight, Qt::Key_Right, "Right"},
    {VkDown, Qt::Key_Down, "Down"}, {VkF2, Qt::Key_F2, "F2"}, {VkF3, Qt::Key_F3, "F3"},
    {VkF4, Qt::Key_F4, "F4"},       {VkF5, Qt::Key_F5, "F5"},
};

// The entry for a Qt key or a virtual-key code, or null.
inline const BoardKey *boardKeyForQtKey(int qtKey)
{
    for (const BoardKey &key : BoardKeys)
        if (key.qtKey == qtKey)
            return &key;
    return nullptr;
}
// Whether a virtual-key code is one of the four arrows, which steer.
inline constexpr bool isArrowKey(int virtualKey)
{
    return virtualKey >= VkLeft && virtualKey <= VkDown;
}
inline const BoardKey *boardKeyForVirtualKey(int virtualKey)
{
    for (const BoardKey &key : BoardKeys)
        if (key.virtualKey == virtualKey)
            return &key;
    return nullptr;
}

}  // namespace dotrun
