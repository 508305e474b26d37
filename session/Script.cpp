#include "Script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include <unistd.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "BoardView.h"
#include "Keys.h"

namespace dotrun::script {

namespace {

bool isDigit(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

bool parseWholeNumber(QStringView text, long long &value)
{
    // Up to 15 digits and nothing else, read at once; anything else goes
    // through the pattern and Qt's reading (which also take a digit string
    // with one line end after it).
    if (text.size() >= 1 && text.size() <= 15 && std::all_of(text.begin(), text.end(), isDigit)) {
        value = 0;
        for (const QChar ch : text)
            value = value * 10 + (ch.unicode() - u'0');
        return true;
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString whole = text.toString();
    if (!digits.match(whole).hasMatch())
        return false;
    value = whole.toLongLong();
    return true;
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
    default: break;
    }
    if (const BoardKey *key = boardKeyForVirtualKey(vk))
        return key->qtKey;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt's codes for these are their ASCII codes, as are the virtual-key codes
    if (vk >= 112 && vk <= 123)
        return Qt::Key_F1 + (vk - 112);
    return Qt::Key_unknown;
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
    const QByteArray name = rest.toLatin1();
    int qtKey = 0;
    for (const BoardKey &key : BoardKeys)
        if (name == key.name)
            qtKey = key.qtKey;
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

namespace {

// A decimal of digits and at most one point, with a digit somewhere, short
// enough that its value is neither too large nor too small for a double:
// read into value, correctly rounded as Qt's reading does. False for any
// other text, which the caller then reads the long way.
bool readShortDecimal(QStringView text, double &value)
{
    constexpr qsizetype Longest = 300;  // a value of 300 characters lies in (1e-300, 1e300)
    if (text.isEmpty() || text.size() > Longest)
        return false;
    char bytes[Longest];
    bool point = false;
    int digits = 0, fraction = 0;
    std::uint64_t whole = 0;  // the digits as one number, while they are few
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t ch = text[k].unicode();
        if (ch >= u'0' && ch <= u'9') {
            ++digits;
            fraction += point ? 1 : 0;
            whole = whole * 10 + (ch - u'0');
        } else if (ch == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
        bytes[k] = static_cast<char>(ch);
    }
    if (digits == 0)
        return false;
    // Up to 15 digits make a whole number below 2^53 and up to 22 places a
    // power of ten, both exact in a double, so the one division rounds the
    // decimal's value correctly.
    static constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits <= 15) {
        value = static_cast<double>(whole) / Tens[fraction];
        return true;
    }
    const char *end = bytes + text.size();
    const auto [ptr, error] = std::from_chars(bytes, end, value, std::chars_format::fixed);
    return error == std::errc() && ptr == end;
}

}  // namespace

std::optional<float> readRandom(QStringView text, Fault *fault)
{
    double decimal = 0.0;
    if (!readShortDecimal(text, decimal)) {
        static const QRegularExpression pattern(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
        const QString whole = text.toString();
        if (!pattern.match(whole).hasMatch()) {
            if (fault)
                *fault = Fault::BadNumber;
            return std::nullopt;
        }
        decimal = whole.toDouble();
    }
    const float value = static_cast<float>(decimal);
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

QString boardKeyName(int virtualKey)
{
    const BoardKey *key = boardKeyForVirtualKey(virtualKey);
    return key ? QString::fromLatin1(key->name) : QString::number(virtualKey);
}

QStringList mazeBlock(const QByteArray &bytes)
{
    QStringList lines{QStringLiteral("# maze: %1 bytes").arg(bytes.size())};
    QByteArray line = "#|";
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes.at(k));
        if (b == '\n') {
            lines.append(QString::fromLatin1(line));
            line = "#|";
        } else if (b >= 0x20 && b < 0x7F && b != '%') {
            line.append(static_cast<char>(b));
        } else {
            line.append('%').append(QByteArray::number(b, 16).rightJustified(2, '0').toUpper());
        }
    }
    if (line.size() > 2)
        lines.append(QString::fromLatin1(line));
    return lines;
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
    static const QHash<QString, Op> ops = {
        {QStringLiteral("rand"), Op::Rand},     {QStringLiteral("key"), Op::Key},
        {QStringLiteral("board"), Op::Board},   {QStringLiteral("click"), Op::Click},
        {QStringLiteral("wait"), Op::Wait},     {QStringLiteral("at"), Op::At},
        {QStringLiteral("fire"), Op::Fire},     {QStringLiteral("box"), Op::Box},
        {QStringLiteral("close"), Op::Close},   {QStringLiteral("dump"), Op::Dump},
        {QStringLiteral("rating"), Op::Rating}, {QStringLiteral("image"), Op::Image},
    };
    c.op = ops.value(command, Op::Unknown);
    // The words after the command; a rand line reads its many values in place.
    const QStringView words = QStringView(text).mid(command.size());
    const QStringList args =
        c.op == Op::Rand ? QStringList() : words.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    switch (c.op) {
    case Op::Unknown: setFault(c, Fault::UnknownCommand); break;
    case Op::Name:
    case Op::Maze:
    case Op::State: break;  // made by the reader, not by a command
    case Op::Rand:
        for (qsizetype at = 0; at < words.size();) {
            if (words[at] == QLatin1Char(' ')) {
                ++at;
                continue;
            }
            qsizetype end = words.indexOf(QLatin1Char(' '), at);
            if (end < 0)
                end = words.size();
            const QStringView arg = words.sliced(at, end - at);
            at = end;
            Fault fault = Fault::None;
            const std::optional<float> value = readRandom(arg, &fault);
            if (!value) {
                setFault(c, fault, arg.toString());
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

bool Reader::line(std::string &raw, bool &cut)
{
    if (pending_) {
        raw = std::move(*pending_);
        pending_.reset();
    } else if (!source_(raw)) {
        return false;
    }
    ++number_;
    cut = raw.empty() || raw.back() != '\n';
    if (!cut)
        raw.pop_back();
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();  // a script saved with CR LF line ends
    if (number_ == 1)
        recording_ = raw == RecordingMagic;
    return true;
}

namespace {

// A command that a comment block makes, at the block's first line.
Command block(int line, const QString &text, Op op)
{
    Command c;
    c.line = line;
    c.text = text;
    c.op = op;
    return c;
}

}  // namespace

const std::string *Reader::aheadRaw()
{
    if (!pending_) {
        std::string raw;
        if (!source_(raw))
            return nullptr;
        pending_ = std::move(raw);
    }
    return &*pending_;
}

Command Reader::stateBlock(int line, const QString &text)
{
    Command c = block(line, text, Op::State);
    std::string raw;
    bool cut = false;
    for (const std::string *next; c.lines.size() < StateLines && (next = aheadRaw()) && next->rfind("# ", 0) == 0;) {
        this->line(raw, cut);
        c.lines.append(QString::fromStdString(raw.substr(2)));
        c.cut = cut;
    }
    // A recording that ends inside a state block was cut off while the game
    // wrote it (a full disk, a crash): the block is not whole.
    if (recording_ && c.lines.size() < StateLines && !aheadRaw())
        c.cut = true;
    return c;
}

Command Reader::mazeBlock(int line, const QString &text, long long size)
{
    Command c = block(line, text, Op::Maze);
    std::string raw;
    bool cut = false;
    auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
    // No more than the block says it holds (and no more than MaxMazeBytes)
    // is kept; the lines beyond are read and dropped.
    const long long kept = std::min(size, MaxMazeBytes) + 1;
    for (const std::string *next; (next = aheadRaw()) && next->rfind("#|", 0) == 0;) {
        this->line(raw, cut);
        c.cut = cut;
        for (std::size_t k = 2; k < raw.size() && c.bytes.size() <= kept; ++k) {
            if (raw[k] == '%' && k + 2 < raw.size() && hex(raw[k + 1]) && hex(raw[k + 2])) {
                c.bytes.append(static_cast<char>(std::stoi(raw.substr(k + 1, 2), nullptr, 16)));
                k += 2;
            } else {
                c.bytes.append(raw[k]);
            }
        }
        if (c.bytes.size() <= kept)
            c.bytes.append('\n');
    }
    // A last line without a line end was written with a "\n" too many.
    if (c.bytes.size() == size + 1 && c.bytes.endsWith('\n'))
        c.bytes.chop(1);
    if (size > MaxMazeBytes) {
        setFault(c, Fault::MazeTooLarge);
        c.bytes.clear();
    } else if (c.bytes.size() != size) {
        setFault(c, Fault::BadMaze);
        c.bytes.clear();
    }
    return c;
}

std::optional<Command> Reader::read()
{
    static const QRegularExpression stateHead(QStringLiteral("^# state \\((.*)\\):$"));
    static const QRegularExpression mazeHead(QStringLiteral("^# maze: ([0-9]{1,9}) bytes$"));
    std::string raw;
    bool cut = false;
    while (line(raw, cut)) {
        const bool text = raw.find('\0') == std::string::npos &&
                          QUtf8StringView(raw.data(), static_cast<qsizetype>(raw.size())).isValidUtf8();
        const QString line = QString::fromStdString(raw);
        std::optional<Command> c;
        if (!skipped(line)) {
            c = parse(number_, line);
        } else if (const QRegularExpressionMatch m = stateHead.match(line); m.hasMatch()) {
            c = stateBlock(number_, line);
            c->arg = m.captured(1);
        } else if (const QRegularExpressionMatch m = mazeHead.match(line); m.hasMatch()) {
            c = mazeBlock(number_, line, m.captured(1).toLongLong());
        } else {
            if (!commandSeen_ && raw == EndPromise)
                endPromised_ = true;
            else if (raw == EndMark && !cut)
                endSeen_ = true;
            continue;
        }
        commandSeen_ = true;
        // A script's last line may lack its line end; a recording's is then
        // cut off.
        c->cut = c->cut || (cut && recording_);
        c->notText = c->notText || !text;
        if (raw.size() > LongestLine) {
            c->fault = Fault::LineTooLong;
            c->detail.clear();
        }
        return c;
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

std::optional<Reader::Position> Reader::position() const
{
    if (!seek_.tell)
        return std::nullopt;
    return Position{seek_.tell(), ahead_, pending_, number_, recording_, commandSeen_, endPromised_, endSeen_};
}

bool Reader::setPosition(const Position &at)
{
    if (!seek_.to)
        return false;
    seek_.to(at.source);
    ahead_ = at.ahead;
    pending_ = at.pending;
    number_ = at.number;
    recording_ = at.recording;
    commandSeen_ = at.commandSeen;
    endPromised_ = at.endPromised;
    endSeen_ = at.endSeen;
    return true;
}

FileLines::FileLines(int fd) : fd_(fd)
{
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    seekable_ = at >= 0;
    end_ = seekable_ ? at : 0;
}

bool FileLines::next(std::string &line)
{
    line.clear();
    bool tooLong = false;
    for (;;) {
        if (at_ == block_.size()) {
            if (atEof_)
                return !line.empty() || tooLong;
            block_.resize(1 << 16);
            ssize_t n = 0;
            do
                n = ::read(fd_, block_.data(), block_.size());
            while (n < 0 && errno == EINTR);
            block_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            at_ = 0;
            end_ += static_cast<long long>(block_.size());
            if (n <= 0) {
                atEof_ = true;
                return !line.empty() || tooLong;
            }
        }
        const std::size_t end = block_.find('\n', at_);
        const std::size_t stop = end == std::string::npos ? block_.size() : end + 1;
        // Beyond the longest line the rest of it is passed over.
        const std::size_t room = line.size() > LongestLine ? 0 : LongestLine + 1 - line.size();
        tooLong = tooLong || stop - at_ > room;
        line.append(block_, at_, std::min(stop - at_, room));
        at_ = stop;
        if (end != std::string::npos) {
            if (tooLong && line.back() != '\n')
                line.push_back('\n');
            return true;
        }
    }
}

void FileLines::seekTo(long long offset)
{
    ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
    block_.clear();
    at_ = 0;
    end_ = offset;
    atEof_ = false;
}

}  // namespace dotrun::script
