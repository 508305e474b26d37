// What the rules stop for: something the player reads and closes before the
// rules go on. The rules say what happened; the window puts it in words.
#pragma once

#include <string>

#include "LevelResult.h"

namespace dotrun {

struct Message {
    enum class Kind {
        LifeLost,    // a ghost caught the player; lives are left
        Level,       // a level is complete
        GameOver,    // the last life is lost
        LevelFault,  // the level file could not be read at a board reset
    };
    Kind kind = Kind::LifeLost;
    int lives = 0;      // LifeLost: the lives left
    int level = 0;      // Level: the level now reached
    LevelResult fault;  // LevelFault: what is wrong with the file,
    std::string path;   // and which file it is
    bool operator==(const Message &) const = default;

    static Message lifeLost(int livesLeft) { return make(Kind::LifeLost, livesLeft, 0); }
    static Message levelReached(int level) { return make(Kind::Level, 0, level); }
    static Message gameOver() { return make(Kind::GameOver, 0, 0); }
    static Message levelFault(const LevelResult &fault, const std::string &path)
    {
        Message m = make(Kind::LevelFault, 0, 0);
        m.fault = fault;
        m.path = path;
        return m;
    }

private:
    static Message make(Kind kind, int lives, int level)
    {
        Message m;
        m.kind = kind;
        m.lives = lives;
        m.level = level;
        return m;
    }
};

// Where the rules stopped for a message, and how they go on once it is closed.
struct PendingMessage {
    Message message;
    enum class Then {
        End,        // nothing more: the tick or the command ends here
        ResetGoOn,  // a board reset, then the rest of the tick's ghosts and the player
        Reset,      // a board reset, and the tick ends
    } then = Then::End;
    // ResetGoOn: the next ghost to move and the last one, as the tick read it.
    int nextGhost = 0;
    int lastGhost = 0;
    bool operator==(const PendingMessage &) const = default;
};

}  // namespace dotrun
