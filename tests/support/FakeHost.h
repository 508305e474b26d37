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

namespace dotrun::test {

class FakeHost : public Host {
public:
    struct Timer {
        bool enabled = false;
        int interval = 0;
        long long due = 0;  // next due time while enabled
    };

    FakeHost()
    {
        timers_[0].interval = 100;
        timers_[1].interval = 5000;
        timers_[2].interval = 9500;
    }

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
    void enableTimer(TimerId id) override
    {
        Timer &t = timer(id);
        if (t.enabled)
            return;
        t.enabled = true;
        t.due = now + t.interval;
    }
    void disableTimer(TimerId id) override { timer(id).enabled = false; }
    bool timerEnabled(TimerId id) const override { return timer(id).enabled; }
    void setTimerInterval(TimerId id, int ms) override
    {
        Timer &t = timer(id);
        t.interval = ms;
        if (t.enabled)
            t.due = now + ms;
    }
    int timerInterval(TimerId id) const override { return timer(id).interval; }

    // Advances the clock by ms, firing every timer that falls due at its due
    // time, in time order; at one instant Timer1, then Timer2, then Timer3.
    void advance(long long ms)
    {
        const long long end = now + ms;
        for (;;) {
            int next = -1;
            for (int k = 0; k < 3; ++k) {
                const Timer &t = timers_[k];
                if (t.enabled && t.interval > 0 && t.due <= end && (next < 0 || t.due < timers_[next].due))
                    next = k;
            }
            if (next < 0)
                break;
            Timer &t = timers_[next];
            now = t.due;
            t.due += t.interval;
            ++fired[next];
            if (game)
                game->onTimer(static_cast<TimerId>(next + 1));
        }
        // A nested advance (from inside a message box) may already be past end.
        if (now < end)
            now = end;
    }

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
            drawnLabels = {std::to_string(state->level), std::to_string(state->score),
                           std::to_string(state->lives)};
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

    long long now = 0;
    std::array<long, 3> fired{};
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

    Timer &timer(TimerId id) { return timers_[static_cast<int>(id) - 1]; }
    const Timer &timer(TimerId id) const { return timers_[static_cast<int>(id) - 1]; }

private:
    std::array<Timer, 3> timers_;
};

}  // namespace dotrun::test
