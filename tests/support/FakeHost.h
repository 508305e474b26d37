// A Host for tests: a virtual clock that fires the three timers in time
// order, a message log, a scripted generator, and counters for draws and
// score records. Header-only so every test can include it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game.h"
#include "Host.h"
#include "VirtualTimers.h"

namespace dotrun::test {

class FakeHost : public Host {
public:
    using Timer = VirtualTimers::Timer;

    // The game whose onTimer receives the timer events, and whose state draw()
    // animates like the renderer does.
    Game *game = nullptr;
    GameState *state = nullptr;
    void attach(Game &g)
    {
        game = &g;
        state = &g.state();
    }

    // --- timers ---
    void enableTimer(TimerId id) override { clock.enable(id); }
    void disableTimer(TimerId id) override { clock.disable(id); }
    bool timerEnabled(TimerId id) const override { return clock.enabled(id); }
    void setTimerInterval(TimerId id, int ms) override { clock.setInterval(id, ms); }
    int timerInterval(TimerId id) const override { return clock.interval(id); }

    // Advances the clock by ms, firing every timer that falls due at its due
    // time, in time order; at one instant Timer1, then Timer2, then Timer3.
    void advance(long long ms)
    {
        clock.advance(ms, [this](TimerId id) {
            if (game)
                game->onTimer(id);
        });
    }
    long long now() const { return clock.now(); }
    Timer &timer(TimerId id) { return clock.timer(id); }
    const Timer &timer(TimerId id) const { return clock.timer(id); }

    // --- messages ---
    void showMessage(const std::string &text) override
    {
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
    }

    // --- generator ---
    float nextRandom() override
    {
        ++randomCalls;
        if (randoms.empty()) {
            if (!defaultRandom)
                throw std::runtime_error("FakeHost: no scripted random value left");
            return *defaultRandom;
        }
        float v = randoms.front();
        randoms.pop_front();
        return v;
    }
    void reseedRandom() override
    {
        ++reseeds;
        events.push_back("reseed@" + std::to_string(randomCalls));
    }

    // --- drawing ---
    void draw() override
    {
        ++draws;
        if (state) {
            state->animFrame = (state->animFrame == 0 || state->animFrame == AnimUnset) ? 1 : 0;
            drawnLabels = {std::to_string(state->level), std::to_string(state->score), std::to_string(state->lives)};
        }
        if (onDraw)
            onDraw();
    }

    // --- scores ---
    void appendScore(const std::string &name, std::int16_t score) override
    {
        appended.push_back({name, score});
        events.push_back("appendScore");
    }

    std::string programDirectory() const override { return directory; }

    // --- window side ---
    std::string startCaption() const override { return caption; }
    void setStartCaption(const std::string &c) override { caption = c; }
    void setLabels(const std::string &level, const std::string &score, const std::string &lives) override
    {
        labels = {level, score, lives};
    }
    void focusBoard() override { ++focusCalls; }
    void showRating() override { ++ratingCalls; }
    void exitProgram() override { ++exitCalls; }

    VirtualTimers clock;
    std::array<long, 3> &fired = clock.fired;
    std::vector<std::string> messages;
    std::function<void(const std::string &)> onMessage;
    std::function<void()> onDraw;
    std::deque<float> randoms;
    const float *defaultRandom = nullptr;
    int randomCalls = 0;
    int reseeds = 0;
    int draws = 0;
    std::vector<std::string> events;
    std::array<std::string, 3> drawnLabels, labels;
    struct Record {
        std::string name;
        std::int16_t score;
    };
    std::vector<Record> appended;
    std::string directory;
    std::string caption = "Старт (F2)";
    int focusCalls = 0, ratingCalls = 0, exitCalls = 0;
};

}  // namespace dotrun::test
