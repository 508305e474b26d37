/*
 * Turns what the script reader found in a line into text for a person, and filters Qt's message
 * output. The two word functions complement each other: recordingLineFault judges the line and its
 * kind of command, recordingFaultWords the fault set while reading its arguments. So "wait 50" has
 * no fault yet is refused by the first, while "rand 1.5" passes it and is caught only by the
 * second.
 */
#include "RecordingWords.h"

#include <QLatin1String>
#include <QtGlobal>

#include "Texts.h"

namespace dotrun {

using script::Fault;
using script::Op;

std::string recordingFaultWords(const script::Command &c)
{
    // Empty for faults that carry no offending word.
    const std::string detail = c.detail.toStdString();
    switch (c.fault) {
    case Fault::None: break;
    case Fault::UnknownCommand: return texts::RecUnknownCommand;
    case Fault::TakesNoArgument: return texts::RecTakesNoArgument;
    case Fault::TakesOneArgument: return texts::RecTakesOneArgument;
    case Fault::BadNumber: return texts::recNotANumber(detail);
    case Fault::OutOfRange: return texts::recOutOfRange(detail);
    case Fault::BadMilliseconds: return texts::RecBadMilliseconds;
    case Fault::BadKey: return texts::recBadKey(detail);
    case Fault::BadTimer: return texts::recBadTimer(detail);
    case Fault::ImageNeedsFile: return texts::RecNotInRecording;
    case Fault::BadMaze: return texts::RecBadMaze;
    case Fault::MazeTooLarge: return texts::recMazeTooLarge(script::MaxMazeBytes);
    case Fault::LineTooLong: return texts::RecLineTooLong;
    }
    return std::string();
}

bool inRecording(Op op)
{
    switch (op) {
    case Op::At:
    case Op::Fire:
    case Op::Rand:
    case Op::Name:
    case Op::Board:
    case Op::Click:
    case Op::Box:
    case Op::Close:
    // Maze and State come from comment blocks, not from command words.
    case Op::Maze:
    case Op::State: return true;
    default: return false;
    }
}

std::string recordingLineFault(const script::Command &c)
{
    // The first reason wins, so an overlong unknown command is reported as too long.
    if (c.notText)
        return texts::RecNotText;
    if (static_cast<std::size_t>(c.text.size()) > script::LongestLine)
        return texts::RecLineTooLong;
    if (c.op == Op::Unknown)
        return texts::RecUnknownCommand;
    if (!inRecording(c.op))
        return texts::RecNotInRecording;
    return std::string();
}

namespace {

QtMessageHandler qtHandler = nullptr;

void withoutMachineNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    const bool machine = message.startsWith(QLatin1String("QStandardPaths: ")) ||
                         category.startsWith(QLatin1String("qt.qpa.fonts")) ||
                         category.startsWith(QLatin1String("qt.text.font"));
    // Fatal messages pass even from these sources, since Qt ends the program after one.
    if (type != QtFatalMsg && machine)
        return;
    qtHandler(type, context, message);
}

}  // namespace

void hideMachineNotes()
{
    // Installing twice would save this filter as its own successor, and the forwarding call would
    // recurse without end.
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(withoutMachineNotes);
}

}  // namespace dotrun
