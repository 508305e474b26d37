// Ending the program, as the game window's Exit does.
#pragma once

namespace dotrun {

class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    virtual void exitProgram() = 0;
};

}  // namespace dotrun
