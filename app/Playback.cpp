#include "Playback.h"

#include <cerrno>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>

#include "Form1.h"
#include "Form2.h"
#include "Recorder.h"
#include "Texts.h"

namespace dotrun {

using script::Command;
using script::Fault;
using script::Op;

namespace {

constexpr qint64 LargestRecording = 256LL * 1024 * 1024;

std::string faultWhat(const Command &c)
{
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
    case Op::Close: return true;
    default: return false;
    }
}

QMessageBox *messageBox(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(texts::AppTitle), text, QMessageBox::Ok, parent);
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

}  // namespace

Playback::Playback(QObject *parent) : QObject(parent) {}

Playback::~Playback()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool Playback::load(const QString &path, QString *message)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        *message = QString::fromStdString(texts::recordingNotRead(path.toStdString(), texts::systemReason(errno)));
        return false;
    }
    if (file.size() > LargestRecording) {
        *message = QString::fromStdString(texts::recordingFileFault(path.toStdString(), texts::RecTooLarge));
        return false;
    }
    errno = 0;
    const QByteArray bytes = file.read(LargestRecording + 1);
    if (file.error() != QFileDevice::NoError) {
        *message = QString::fromStdString(texts::recordingNotRead(path.toStdString(), texts::systemReason(errno)));
        return false;
    }
    return parse(bytes, path, message);
}

bool Playback::parse(const QByteArray &bytes, const QString &path, QString *message)
{
    const std::string file = path.toStdString();
    auto fileFault = [&](const char *what) {
        *message = QString::fromStdString(texts::recordingFileFault(file, what));
        return false;
    };
    if (bytes.size() > LargestRecording)
        return fileFault(texts::RecTooLarge);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        return fileFault(texts::RecNotText);
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool endsWithLineEnd = lines.last().isEmpty();
    if (endsWithLineEnd)
        lines.removeLast();
    QString first = lines.isEmpty() ? QString() : lines.first();
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    if (first != QLatin1String(script::RecordingMagic))
        return fileFault(texts::RecNotARecording);

    int index = 0;
    script::Reader reader([&lines, &index](std::string &line) {
        if (index >= lines.size())
            return false;
        line = lines.at(index++).toStdString();
        return true;
    });
    std::vector<Command> commands;
    bool named = false;
    long long clock = 0;
    int open = 0;
    while (std::optional<Command> c = reader.next()) {
        auto lineFault = [&](const std::string &what) {
            *message = QString::fromStdString(texts::recordingFault(file, c->line, c->text.toStdString(), what));
            return false;
        };
        if (!endsWithLineEnd && c->line == lines.size())
            return lineFault(texts::RecCutOff);
        if (c->op == Op::Unknown)
            return lineFault(texts::RecUnknownCommand);
        if (!inRecording(c->op))
            return lineFault(texts::RecNotInRecording);
        if (c->fault != Fault::None)
            return lineFault(faultWhat(*c));
        switch (c->op) {
        case Op::Name:
            if (named)
                return lineFault(texts::RecNameTwice);
            named = true;
            break;
        case Op::At:
            if (c->number < clock)
                return lineFault(texts::RecClockBack);
            clock = c->number;
            break;
        case Op::Rand: break;
        default:
            if (!named)
                return lineFault(texts::RecBeforeName);
            break;
        }
        if (c->op == Op::Click && !script::isButtonName(c->arg))
            return lineFault(texts::recBadButton(c->arg.toStdString()));
        if (c->op == Op::Box)
            ++open;
        if (c->op == Op::Close && --open < 0)
            return lineFault(texts::RecCloseWithoutBox);
        commands.push_back(std::move(*c));
    }
    if (!named)
        return fileFault(commands.empty() ? texts::RecEmpty : texts::RecNoName);
    commands_ = std::move(commands);
    next_ = 0;
    return true;
}

void Playback::play(Form1 &form)
{
    form_ = &form;
    // The playback's own score table: a copy of the program's, so that its
    // rating windows show what the real one did and nothing is written here.
    scores_ = std::make_unique<QTemporaryDir>();
    const QString real = QCoreApplication::applicationDirPath() + QStringLiteral("/score.dat");
    if (scores_->isValid() && QFileInfo::exists(real))
        QFile::copy(real, scores_->filePath(QStringLiteral("score.dat")));
    QCoreApplication::instance()->installEventFilter(this);
    while (!stopped_ && next_ < commands_.size())
        step(commands_[next_++]);
    if (!stopped_ && shown_) {
        // The end of the recording: the last state stays in view a moment.
        note(QString::fromUtf8(texts::PlaybackEnded), noteMs);
        waitUntil(clock_ + noteMs);
    }
    stopped_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    if (!offTrack_.isEmpty()) {
        QMessageBox *box = messageBox(form_->isVisible() ? form_ : nullptr, offTrack_);
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->exec();
        delete box;
    }
}

void Playback::step(const Command &c)
{
    switch (c.op) {
    case Op::At:
        clock_ = c.number;
        if (shown_)
            waitUntil(clock_);
        break;
    case Op::Rand:
        for (float v : c.values)
            randoms_.push_back(v);
        break;
    case Op::Name:
        name_ = c.arg;
        if (!form_->startUp()) {
            stopped_ = true;
            break;
        }
        form_->showCentered();
        shown_ = true;
        startClock_ = clock_;
        wall_.start();
        break;
    case Op::Board: form_->boardKey(c.virtualKey); break;
    case Op::Click: {
        QPushButton *button = nullptr;
        if (c.arg.startsWith(QLatin1String("Form2."))) {
            Form2 *rating = form_->ratingWindow();
            if (!rating) {
                goneOffTrack(c, texts::OffRatingClosed);
                break;
            }
            button = rating->findChild<QPushButton *>(c.arg.mid(6));
        } else {
            button = form_->findChild<QPushButton *>(c.arg);
        }
        if (button)
            button->click();
        break;
    }
    case Op::Fire:
        if (!timers_ || timers_->firstDue(clock_) != static_cast<TimerId>(c.number)) {
            goneOffTrack(c, texts::offTimer(static_cast<int>(c.number), clock_));
            break;
        }
        timers_->takeDue(clock_);
        if (const Fire fire = fire_)  // the handler may detach
            fire(static_cast<TimerId>(c.number));
        break;
    case Op::Box: goneOffTrack(c, texts::OffNoBox); break;
    default: break;  // close: load() has matched every close with its box
    }
}

void Playback::waitUntil(long long clock)
{
    const long long wait = (clock - startClock_) - wall_.elapsed();
    if (stopped_ || wait <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::min<long long>(wait, 24LL * 3600 * 1000)));
    QEventLoop *outer = waiting_;
    waiting_ = &loop;
    loop.exec();
    waiting_ = outer;
}

void Playback::stop()
{
    stopped_ = true;
    if (waiting_)
        waiting_->quit();
}

void Playback::goneOffTrack(const Command &c, const std::string &what)
{
    if (offTrack_.isEmpty())
        offTrack_ = QString::fromStdString(texts::playbackOffTrack(c.line, c.text.toStdString(), what));
    stop();
}

void Playback::note(const QString &text, int ms)
{
    QMessageBox *box = messageBox(form_, text);
    box->setWindowModality(Qt::NonModal);
    box->show();
    QTimer::singleShot(ms, box, &QWidget::close);
}

bool Playback::eventFilter(QObject *watched, QEvent *event)
{
    // The recording's keys and clicks reach the game directly; the user's
    // are kept from it, except F5, which ends the playback.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5)
            stop();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: return true;
    default: return QObject::eventFilter(watched, event);
    }
}

void Playback::attach(Timers &timers, Fire fire)
{
    timers_ = &timers;
    fire_ = std::move(fire);
    timers.useClock([this] { return clock_; });
}

void Playback::detach()
{
    // The game window has closed or the program ends.
    if (timers_)
        timers_->useClock({});
    timers_ = nullptr;
    fire_ = {};
    stop();
}

void Playback::showMessage(QWidget *parent, const QString &text)
{
    if (stopped_)
        return;
    if (next_ >= commands_.size())
        return;  // the recording ends here, and with it the box
    const Command &opening = commands_[next_];
    if (opening.op != Op::Box) {
        goneOffTrack(opening, texts::OffUnexpectedBox);
        return;
    }
    ++next_;
    QPointer<QMessageBox> box = messageBox(parent, text);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    // What happened while the real box was open happens now, up to its close.
    while (!stopped_ && next_ < commands_.size()) {
        const Command &c = commands_[next_++];
        if (c.op == Op::Close)
            break;
        step(c);
    }
    if (box)
        box->close();
}

QString Playback::askName(QWidget *)
{
    return name_;
}

float Playback::nextRandom()
{
    while (randoms_.empty() && !stopped_ && next_ < commands_.size() && commands_[next_].op == Op::Rand)
        step(commands_[next_++]);
    if (randoms_.empty()) {
        // The game is off the recording; it may go on to the end of this
        // event with any value, but nothing more is played.
        if (!stopped_ && next_ < commands_.size())
            goneOffTrack(commands_[next_], texts::OffNoRandom);
        stop();
        return 0.0f;
    }
    const float v = randoms_.front();
    randoms_.pop_front();
    return v;
}

std::string Playback::levelPath() const
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/map.dat")).toStdString();
}

QString Playback::scoreDirectory() const
{
    return scores_ && scores_->isValid() ? scores_->path() : QString();
}

void Playback::exitProgram()
{
    stop();
}

void Playback::appendScore(const std::string &name, std::int16_t score)
{
    if (!scoreDirectory().isEmpty())
        Platform::appendScore(name, score);
    note(QString::fromStdString(texts::playbackScore(name, score)), noteMs);
}

}  // namespace dotrun
