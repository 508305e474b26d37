// Where the finished games' records go: score.dat in the score directory.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

class QWidget;

namespace dotrun {

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // The directory that holds score.dat.
    virtual QString scoreDirectory() const = 0;
    // Appends the record (name, score) to score.dat in the score directory;
    // a failure to save is shown as a message over parent. True when the
    // save is over; false while it waits for another holder's lock on the
    // main loop: the clock's client hears scoreSaved once it is over.
    virtual bool appendScore(QWidget *parent, const std::string &name, std::int16_t score) = 0;
    // The program is ending: the record is saved on the main loop if the
    // lock comes within a short wait (a save waiting for the lock goes on
    // for that long more). True while the save goes on: the store then says
    // when it is over, and whether the record was saved; false when there is
    // nothing to wait for.
    virtual bool saveBeforeExit(const std::string &, std::int16_t) { return false; }
};

}  // namespace dotrun
