// What the rules tell whoever shows the game. The window repaints from the
// state; the rules never ask it anything back.
#pragma once

namespace dotrun {

class View {
public:
    virtual ~View() = default;
    virtual void drawn() {}            // a draw: board, animation frame and labels are new
    virtual void labelsChanged() {}    // the labels were set without a draw (New game)
    virtual void runStateChanged() {}  // Command1's caption follows GameState::run
};

}  // namespace dotrun
