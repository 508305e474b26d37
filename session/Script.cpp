#include "Script.h"

#include <charconv>
#include <cmath>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "BoardView.h"
#include "Game.h"

namespace dotrun::script {

namespace {

bool parseWholeNumber(const QString &text, long long &value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text).hasMatch())
        return false;
    value = text.toLongLong();
    return true;
}

// Modifier prefixes, then a key name or a virtual-key code.
bool parseKey(const QString &keyName, Command &c)
{
    QString rest = keyName;
    int mods = 0;
    for (;;) {
        if (rest.startsWith(QLatin1String("Shift+"))) {
            mods |= Qt::ShiftModifier;
            rest = rest.mid(6);
        } else if (rest.startsWith(QLatin1String("Ctrl+"))) {
            mods |= Qt::ControlModifier;
            rest = rest.mid(5);
        } else if (rest.startsWith(QLatin1String("Alt+"))) {
            mods |= Qt::AltModifier;
            rest = rest.mid(4);
        } else {
            break;
        }
    }
    static const QHash<QString, int> names = {
        {QStringLiteral("Left"), Qt::Key_Left},   {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Right"), Qt::Key_Right}, {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("F2"), Qt::Key_F2},       {QStringLiteral("F3"), Qt::Key_F3},
        {QStringLiteral("F4"), Qt::Key_F4},       {QStringLiteral("F5"), Qt::Key_F5},
    };
    int qtKey = names.value(rest, 0);
    if (qtKey == 0) {
        long long vk = 0;
        if (!parseWholeNumber(rest, vk) || vk > 0xFFFF)
            return false;
        qtKey = qtKeyForVirtualKey(static_cast<int>(vk));
    }
    c.qtKey = qtKey;
    c.modifiers = mods;
    return true;
}

void setFault(Command &c, Fault fault, const QString &detail = QString())
{
    if (c.fault == Fault::None) {
        c.fault = fault;
        c.detail = detail;
    }
}

bool expectArgs(Command &c, const QStringList &args, int count)
{
    if (args.size() == count)
        return true;
    setFault(c, count == 0 ? Fault::TakesNoArgument : Fault::TakesOneArgument);
    return false;
}

}  // namespace

bool skipped(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return start == text.size() || text.at(start) == QLatin1Char('#');
}

std::optional<float> readRandom(const QString &text, Fault *fault)
{
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch()) {
        if (fault)
            *fault = Fault::BadNumber;
        return std::nullopt;
    }
    const float value = static_cast<float>(text.toDouble());
    // The generator yields single-precision values; a decimal just below 1
    // may round up to 1 there.
    if (!(value >= 0.0f && value < 1.0f)) {
        if (fault)
            *fault = Fault::OutOfRange;
        return std::nullopt;
    }
    return value;
}

QString randomText(float value)
{
    // The shortest fixed-point text that reads back as the value; should the
    // reading above (through double) ever round it differently, the exact
    // decimal expansion, which every binary fraction has.
    char buffer[64];
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(shortest.ptr - buffer));
    const std::optional<float> back = readRandom(text);
    if (back && *back == value)
        return text;
    text = QString::number(static_cast<double>(value), 'f', 60);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

int qtKeyForVirtualKey(int vk)
{
    // Codes the game reacts to map to their keys; letters, digits and a few
    // common keys map to theirs, so that a key the game ignores still behaves
    // as it would on a real keyboard (Space presses a focused button, Tab
    // moves the focus). Anything else is a key without a meaning.
    switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    default: break;
    }
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt's codes for these are their ASCII codes, as are the virtual-key codes
    if (vk >= 112 && vk <= 123)
        return Qt::Key_F1 + (vk - 112);
    return Qt::Key_unknown;
}

QString boardKeyName(int virtualKey)
{
    switch (virtualKey) {
    case dotrun::VkLeft: return QStringLiteral("Left");
    case dotrun::VkUp: return QStringLiteral("Up");
    case dotrun::VkRight: return QStringLiteral("Right");
    case dotrun::VkDown: return QStringLiteral("Down");
    case dotrun::VkF2: return QStringLiteral("F2");
    case dotrun::VkF3: return QStringLiteral("F3");
    case dotrun::VkF4: return QStringLiteral("F4");
    case dotrun::VkF5: return QStringLiteral("F5");
    default: return QString::number(virtualKey);
    }
}

bool isButtonName(const QString &name)
{
    static const QStringList buttons = {QStringLiteral("Command1"),       QStringLiteral("Command2"),
                                        QStringLiteral("Command3"),       QStringLiteral("Command4"),
                                        QStringLiteral("Form2.Command1"), QStringLiteral("Form2.Command2")};
    return buttons.contains(name);
}

Command parse(int line, const QString &raw)
{
    Command c;
    c.line = line;
    c.text = raw;
    qsizetype start = 0;
    while (start < raw.size() && raw.at(start).isSpace())
        ++start;
    const QString text = raw.mid(start);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString command = blank < 0 ? text : text.left(blank);

    if (command == QLatin1String("name")) {
        c.op = Op::Name;
        c.arg = blank < 0 ? QString() : text.mid(blank + 1);
        return c;
    }
    const QStringList args = text.mid(command.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QHash<QString, Op> ops = {
        {QStringLiteral("rand"), Op::Rand},     {QStringLiteral("key"), Op::Key},
        {QStringLiteral("board"), Op::Board},   {QStringLiteral("click"), Op::Click},
        {QStringLiteral("wait"), Op::Wait},     {QStringLiteral("at"), Op::At},
        {QStringLiteral("fire"), Op::Fire},     {QStringLiteral("box"), Op::Box},
        {QStringLiteral("close"), Op::Close},   {QStringLiteral("dump"), Op::Dump},
        {QStringLiteral("rating"), Op::Rating}, {QStringLiteral("image"), Op::Image},
    };
    c.op = ops.value(command, Op::Unknown);
    switch (c.op) {
    case Op::Unknown: setFault(c, Fault::UnknownCommand); break;
    case Op::Name: break;
    case Op::Rand:
        for (const QString &arg : args) {
            Fault fault = Fault::None;
            const std::optional<float> value = readRandom(arg, &fault);
            if (!value) {
                setFault(c, fault, arg);
                break;
            }
            c.values.append(*value);
        }
        break;
    case Op::Key:
    case Op::Board:
        if (expectArgs(c, args, 1)) {
            c.arg = args.first();
            if (!parseKey(c.arg, c))
                setFault(c, Fault::BadKey, c.arg);
            else if (c.op == Op::Board && (c.virtualKey = BoardView::virtualKey(c.qtKey)) == 0)
                setFault(c, Fault::BadKey, c.arg);
        }
        break;
    case Op::Click:
        if (expectArgs(c, args, 1))
            c.arg = args.first();
        break;
    case Op::Wait:
    case Op::At:
        if (expectArgs(c, args, 1) && !parseWholeNumber(args.first(), c.number))
            setFault(c, Fault::BadMilliseconds, args.first());
        break;
    case Op::Fire:
        if (expectArgs(c, args, 1) && !(parseWholeNumber(args.first(), c.number) && c.number >= 1 && c.number <= 3))
            setFault(c, Fault::BadTimer, args.first());
        break;
    case Op::Box:
    case Op::Close:
    case Op::Dump:
    case Op::Rating: expectArgs(c, args, 0); break;
    case Op::Image:
        c.arg = text.mid(command.size() + 1);
        if (c.arg.isEmpty())
            setFault(c, Fault::ImageNeedsFile);
        break;
    }
    return c;
}

std::optional<Command> Reader::read()
{
    std::string raw;
    while (source_(raw)) {
        ++number_;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();  // a script saved with CR LF line ends
        const QString text = QString::fromStdString(raw);
        if (skipped(text))
            continue;
        return parse(number_, text);
    }
    return std::nullopt;
}

std::optional<Command> Reader::next()
{
    if (ahead_) {
        std::optional<Command> c = std::move(ahead_);
        ahead_.reset();
        return c;
    }
    return read();
}

const Command *Reader::peek()
{
    if (!ahead_)
        ahead_ = read();
    return ahead_ ? &*ahead_ : nullptr;
}

}  // namespace dotrun::script
