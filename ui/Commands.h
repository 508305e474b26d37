// The command buttons of the game window and of the rating window, in one
// table: the command, and the name a script and a recording write for it
// (the button's object name).
#pragma once

#include <string_view>

namespace dotrun {

enum class WindowCommand {
    StartStop,    // Command1: "Start" / "Stop" (F2)
    NewGame,      // Command4 (F3)
    Rating,       // Command2 (F4)
    Exit,         // Command3 (F5)
    RatingClose,  // the rating window's Command1
    RatingClear,  // the rating window's Command2
};

struct CommandName {
    WindowCommand command;
    const char *name;
};

inline constexpr CommandName CommandNames[] = {
    {WindowCommand::StartStop, "Command1"},
    {WindowCommand::NewGame, "Command4"},
    {WindowCommand::Rating, "Command2"},
    {WindowCommand::Exit, "Command3"},
    {WindowCommand::RatingClose, "Form2.Command1"},
    {WindowCommand::RatingClear, "Form2.Command2"},
};

// A command's name, and the command a name gives (null for none).
inline const char *commandName(WindowCommand command)
{
    for (const CommandName &c : CommandNames)
        if (c.command == command)
            return c.name;
    return "";
}
inline const CommandName *commandNamed(std::string_view name)
{
    for (const CommandName &c : CommandNames)
        if (name == c.name)
            return &c;
    return nullptr;
}
// Whether the command is one of the rating window's.
inline constexpr bool isRatingCommand(WindowCommand command)
{
    return command == WindowCommand::RatingClose || command == WindowCommand::RatingClear;
}

}  // namespace dotrun
