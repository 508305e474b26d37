#include "ScriptInputs.h"

#include <memory>

#include "Keys.h"

namespace dotrun {

using driver::Input;
using script::Command;

Input ScriptInputs::input(const Command &c)
{
    static_assert(static_cast<int>(driver::Op::State) == static_cast<int>(script::Op::State));
    static_assert(static_cast<int>(driver::Op::Image) == static_cast<int>(script::Op::Image));
    Input in;
    in.line = c.line;
    in.op = static_cast<driver::Op>(c.op);
    in.faulty = c.fault != script::Fault::None;
    in.tooLong = c.fault == script::Fault::LineTooLong;
    in.cut = c.cut;
    in.arg = c.arg.toStdString();
    in.values.assign(c.values.begin(), c.values.end());
    in.number = c.number;
    in.qtKey = c.qtKey;
    in.modifiers = c.modifiers;
    in.virtualKey = c.virtualKey;
    // A key where the focus is: the board's code for it, for a window whose
    // board holds the focus throughout.
    if (c.op == script::Op::Key)
        if (const BoardKey *key = boardKeyForQtKey(c.qtKey))
            in.virtualKey = key->virtualKey;
    in.lines.reserve(static_cast<std::size_t>(c.lines.size()));
    for (const QString &line : c.lines)
        in.lines.push_back(line.toStdString());
    if (!c.bytes.isEmpty())
        in.bytes = c.bytes.toStdString();
    in.origin = std::make_shared<const Command>(c);
    return in;
}

const Command &ScriptInputs::command(const Input &in)
{
    static const Command none;
    return in.origin ? *static_cast<const Command *>(in.origin.get()) : none;
}

const Input *ScriptInputs::peek()
{
    const Command *c = reader_.peek();
    if (!c) {
        ahead_.reset();
        return nullptr;
    }
    // The reader reads one source: the command of a line is always the same.
    if (!ahead_ || ahead_->line != c->line)
        ahead_ = input(*c);
    return &*ahead_;
}

std::optional<Input> ScriptInputs::next()
{
    if (!peek())
        return std::nullopt;
    std::optional<Input> in = std::move(ahead_);
    ahead_.reset();
    reader_.next();
    return in;
}

std::shared_ptr<const void> ScriptInputs::position() const
{
    std::optional<script::Reader::Position> at = reader_.position();
    if (!at)
        return nullptr;
    return std::make_shared<const script::Reader::Position>(std::move(*at));
}

bool ScriptInputs::setPosition(const std::shared_ptr<const void> &at)
{
    if (!at || !reader_.setPosition(*static_cast<const script::Reader::Position *>(at.get())))
        return false;
    // What was read ahead belongs to where the reader stood.
    ahead_.reset();
    return true;
}

}  // namespace dotrun
