// The fake host: the outside of the rules for tests, replays of the rules and
// the fuzz targets. The game's own timers run on virtual time, driven by the
// session driver on the bare session (advance, step), the messages are
// logged, the generator is scripted, and draws, labels and score records are
// counted. Header-only so every test can include it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game.h"
#include "GameSession.h"
#include "GameTexts.h"
#include "Headless.h"
#include "Services.h"
#include "SessionDriver.h"
#include "View.h"

namespace dotrun::test {

class FakeHost : public Services, public View, public SessionHost {
public:
    using Timer = Timers::Timer;

    // The session that receives the timer events (or, without one, the
    // rules themselves).
    GameSession *session = nullptr;
    Game *game = nullptr;
    GameState *state = nullptr;
    void attach(GameSession &s)
    {
        session = &s;
        game = &s.rules();
        state = &s.state();
        drive(std::make_unique<driver::HeadlessWindow>(s));
    }
    void attach(Game &g)
    {
        game = &g;
        state = &g.state();
        drive(std::make_unique<driver::HeadlessWindow>(g));
    }
    // The driver of the session's time.
    driver::SessionDriver &driver() { return *driver_; }

    // --- the game's timers, on virtual time ---
    Timers &timers() { return state->timers; }
    const Timers &timers() const { return state->timers; }
    void enableTimer(TimerId id) { timers().enable(id); }
    void disableTimer(TimerId id) { timers().disable(id); }
    bool timerEnabled(TimerId id) const { return timers().enabled(id); }
    void setTimerInterval(TimerId id, int ms) { timers().setInterval(id, ms); }
    int timerInterval(TimerId id) const { return timers().interval(id); }
    Timer &timer(TimerId id) { return timers().timer(id); }
    const Timer &timer(TimerId id) const { return timers().timer(id); }
    long long now() const { return timers().now(); }
    long fired(TimerId id) const { return timers().fired[static_cast<std::size_t>(id) - 1]; }

    // Advances the clock by ms, firing every timer that falls due at its due
    // time, in time order; at one instant Timer1, then Timer2, then Timer3.
    void advance(long long ms) { driver_->advance(ms); }

    // The time of the next timer event, or -1 when no timer is enabled.
    long long nextDue() const { return driver_->nextDue().value_or(-1); }

    // Advances the clock to the next timer event and fires it (and any other
    // falling due at the same instant). False when no timer is enabled.
    bool step() { return driver_->step(); }

    // Command1's caption as the window would show it.
    std::string caption() const { return texts::startCaption(state->run); }

    // --- SessionHost ---
    // Logs the message's text; it is closed at once unless holdMessages is
    // set (then closeMessage() closes it).
    bool openMessage(const Message &message) override
    {
        const std::string text = texts::messageText(message);
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
        return !holdMessages;
    }
    void closeMessage() { session->closeMessage(); }
    bool holdMessages = false;

    // --- Services ---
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

    std::string levelPath() const override
    {
        std::string dir = directory;
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        return dir + "map.dat";
    }

    bool appendScore(const std::string &name, std::int16_t score) override
    {
        appended.push_back({name, score});
        events.push_back("appendScore");
        return true;
    }

    // --- View ---
    void drawn() override
    {
        ++draws;
        if (state)
            drawnLabels = labelTexts();
        if (onDraw)
            onDraw();
    }
    void labelsChanged() override
    {
        if (state)
            labels = labelTexts();
    }

    std::array<std::string, 3> labelTexts() const
    {
        const Labels &l = state->labels;
        return {std::to_string(l.level), std::to_string(l.score), std::to_string(l.lives)};
    }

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

private:
    void drive(std::unique_ptr<driver::HeadlessWindow> window)
    {
        driver_.reset();
        window_ = std::move(window);
        driver_ = std::make_unique<driver::SessionDriver>(*window_);
    }
    std::unique_ptr<driver::HeadlessWindow> window_;
    std::unique_ptr<driver::SessionDriver> driver_;
};

}  // namespace dotrun::test
