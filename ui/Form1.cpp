#include "Form1.h"

#include <exception>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "BoardView.h"
#include "Buttons.h"
#include "Form2.h"
#include "GameTexts.h"
#include "Icon.h"
#include "Keys.h"
#include "ScoreFile.h"
#include "Texts.h"

namespace dotrun {

namespace {

const QColor Background(64, 0, 64);
const QColor Yellow(255, 255, 0);
const QColor ButtonColour(192, 192, 255);

QString q(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// "MS Sans Serif" is not on Linux desktops; the fallbacks have about its
// width, so the button captions fit as designed.
QFont sansSerif(int pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QFont valueFont()
{
    return sansSerif(12, true);
}

QLabel *captionLabel(QWidget *parent, const char *name, const char *text, int y)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(0, y, 105, 17);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Background);
    pal.setColor(QPalette::WindowText, Yellow);
    label->setPalette(pal);
    return label;
}

QLabel *valueLabel(QWidget *parent, const char *name, int y)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(0, y, 105, 17);
    // A fixed size: a new number asks the panel for no new layout.
    label->setFixedSize(105, 17);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(false);
    label->setFont(valueFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Yellow);
    label->setPalette(pal);
    return label;
}

QPushButton *commandButton(QWidget *parent, const char *name, const char *text, int y)
{
    auto *button = new ClassicButton(QString::fromUtf8(text), ButtonColour, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(456, y, 73, 25);
    return button;
}

}  // namespace

Form1::Form1(Platform &platform, QWidget *parent)
    : QWidget(parent), platform_(platform), session_(platform, *this, *this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(texts::AppTitle));
    setWindowIcon(dotrunIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(551, 354);
    setFont(sansSerif(8, false));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    setPalette(pal);

    buildLayout();
    labelsPaced_ = platform_.clock().pacesFrames();
    attachTimers();
}

void Form1::attachTimers()
{
    platform_.clock().attach(*this, state().timers);
}

void Form1::restore(const GameState &state)
{
    if (form2_)
        delete form2_.data();
    this->state() = state;
    if (closed_) {
        closed_ = false;
        attachTimers();
    }
    renderer_.invalidate();
    drawn();
    showLabels();
    runStateChanged();
}

Form1::~Form1()
{
    if (platformTap_ && platform_.observer() == platformTap_.get())
        platform_.setObserver(nullptr);
    platform_.clock().detach();
    if (form2_)
        delete form2_.data();
}

void Form1::buildLayout()
{
    Picture1 = new BoardView(renderer_, this);
    Picture1->move(8, 8);
    connect(Picture1, &BoardView::keyDown, this, &Form1::boardKey);
    connect(Picture1, &BoardView::frameShown, this, &Form1::showLabels);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(440, 8, 105, 129);
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1->setAutoFillBackground(true);
    QPalette framePal = Frame1->palette();
    framePal.setColor(QPalette::Window, Background);
    Frame1->setPalette(framePal);

    Label2 = captionLabel(Frame1, "Label2", texts::LabelLives, 8);
    Llife = valueLabel(Frame1, "Llife", 29);
    Label3 = captionLabel(Frame1, "Label3", texts::LabelLevel, 48);
    Llevel = valueLabel(Frame1, "Llevel", 67);
    Label1 = captionLabel(Frame1, "Label1", texts::LabelScore, 88);
    Lscore = valueLabel(Frame1, "Lscore", 107);

    Command1 = commandButton(this, "Command1", texts::startCaption(state().run), 144);
    Command4 = commandButton(this, "Command4", texts::CaptionNewGame, 176);
    Command2 = commandButton(this, "Command2", texts::CaptionRating, 208);
    Command3 = commandButton(this, "Command3", texts::CaptionExit, 320);

    // Only the board reacts to the arrow keys; on a button they would move
    // the focus, and a later arrow would then steer.
    for (QPushButton *button : {Command1, Command4, Command2, Command3})
        button->installEventFilter(this);

    // Connected first, so that the tap hears of a click before it acts.
    for (WindowCommand command :
         {WindowCommand::StartStop, WindowCommand::NewGame, WindowCommand::Rating, WindowCommand::Exit})
        connect(button(command), &QPushButton::clicked, this, [this, command] { tapClick(command); });
    connect(Command1, &QPushButton::clicked, this, [this] { startStop(); });
    connect(Command4, &QPushButton::clicked, this, [this] { input([this] { session_.newGame(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { showRating(); });
    connect(Command3, &QPushButton::clicked, this, [this] { exitProgram(); });

    // The board first, then the buttons in the order Start, Rating, Exit, New game.
    setTabOrder(Picture1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
}

bool Form1::startUp()
{
    QString name;
    if (!platform_.askName(this, name)) {
        // The prompt is open on the main loop: its answer goes on (nameGiven).
        starting_ = true;
        return true;
    }
    return begin(name);
}

bool Form1::begin(const QString &name)
{
    state().playerName = name.toStdString();
    if (name.isEmpty())
        return false;
    session_.newGame();
    platform_.clock().timersChanged();
    return !state().levelBroken;
}

void Form1::nameGiven(const QString &name)
{
    if (!starting_)
        return;
    const bool ready = begin(name);
    // A box of the start-up (the level file cannot be loaded) is answered
    // first; the start-up is over once it is closed.
    if (!session_.busy())
        startedUp(ready);
}

void Form1::startedUp(bool ready)
{
    starting_ = false;
    emit startUpOver(ready);
}

void Form1::showCentered()
{
    show();
    if (QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        const QRect frame = frameGeometry();
        move(avail.center() - QPoint(frame.width() / 2, frame.height() / 2) + (pos() - frame.topLeft()));
    }
    activateWindow();
    Picture1->setFocus();
}

template <typename Command>
void Form1::guarded(Command command)
{
    if (closed_)
        return;
    try {
        command();
    } catch (const std::exception &fault) {
        // The rules keep every access on the board; if one ever strays the
        // game stops here instead of touching memory it does not own. With
        // every timer off nothing runs behind the box.
        session_.halt();
        platform_.clock().timersChanged();
        platform_.showMessage(this, q(texts::internalError(fault.what())));
    }
}

template <typename Command>
void Form1::input(Command command)
{
    guarded(command);
    platform_.clock().timersChanged();
}

Form2 *Form1::ratingWindow() const
{
    return form2_;
}

QPushButton *Form1::button(WindowCommand command) const
{
    switch (command) {
    case WindowCommand::StartStop: return Command1;
    case WindowCommand::NewGame: return Command4;
    case WindowCommand::Rating: return Command2;
    case WindowCommand::Exit: return Command3;
    case WindowCommand::RatingClose:
    case WindowCommand::RatingClear: break;
    }
    return nullptr;
}

void Form1::setTap(driver::InputTap *tap)
{
    tap_ = tap;
    platformTap_ = tap ? std::make_unique<PlatformTap>(*tap) : nullptr;
    platform_.setObserver(platformTap_.get());
}

void Form1::tapClick(WindowCommand command)
{
    if (tap_) {
        driver::Input in;
        in.op = driver::Op::Click;
        in.arg = commandName(command);
        tap_->input(in);
    }
}

void Form1::PlatformTap::nameGiven(const QString &name)
{
    driver::Input in;
    in.op = driver::Op::Name;
    in.arg = name.toStdString();
    tap_.input(in);
}

void Form1::PlatformTap::timerFired(TimerId id)
{
    driver::Input in;
    in.op = driver::Op::Fire;
    in.number = static_cast<long long>(id);
    tap_.input(in);
}

void Form1::PlatformTap::messageOpened(const QString &text)
{
    driver::Input in;
    in.op = driver::Op::Box;
    in.arg = text.toStdString();
    tap_.input(in);
}

void Form1::PlatformTap::messageClosed()
{
    driver::Input in;
    in.op = driver::Op::Close;
    tap_.input(in);
}

void Form1::boardKey(int virtualKey)
{
    if (tap_) {
        driver::Input in;
        in.op = driver::Op::Board;
        in.virtualKey = virtualKey;
        tap_->input(in);
    }
    // The rules take the arrows, F2 and F3; the window keeps the rating
    // window and the exit.
    switch (virtualKey) {
    case VkF4: showRating(); break;
    case VkF5: exitProgram(); break;
    default:
        input([this, virtualKey] { session_.keyDown(virtualKey); });
        if (virtualKey == VkF2)
            Picture1->setFocus();  // as Start/Stop does
        break;
    }
}

void Form1::startStop()
{
    input([this] { session_.startStop(); });
    // Start/Stop gives the board the keys back, also when the game cannot run.
    Picture1->setFocus();
}

void Form1::showEvent(QShowEvent *event)
{
    if (tap_)
        tap_->shown();
    QWidget::showEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The tap hears of the closing while the game is as it was.
    if (tap_)
        tap_->closing();
    // A closed game window plays no more: no tick, message box or score
    // record may come from a window that is gone.
    closed_ = true;
    state().timers.disableAll();
    platform_.clock().detach();
    // An open rating window stays, and now keeps the program running by
    // itself: a window with a transient parent would not.
    if (form2_ && form2_->windowHandle())
        form2_->windowHandle()->setTransientParent(nullptr);
    event->accept();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The rating window's closing, by its button or its close box, is an input.
    if (qobject_cast<Form2 *>(watched)) {
        if (event->type() == QEvent::Close)
            tapClick(WindowCommand::RatingClose);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const BoardKey *key = boardKeyForQtKey(static_cast<QKeyEvent *>(event)->key());
        if (key && isArrowKey(key->virtualKey))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- View ---

void Form1::drawn()
{
    Picture1->drawn(state());
    if (!labelsPaced_)
        showLabels();
}

void Form1::labelsChanged()
{
    showLabels();
}

void Form1::showLabels()
{
    // A label is set, and repaints, only when its number changes.
    auto show = [](QLabel *label, i16 value, i16 &shown) {
        if (value != shown) {
            shown = value;
            label->setText(QString::number(value));
        }
    };
    const Labels &labels = state().labels;
    show(Llevel, labels.level, shownLabels_.level);
    show(Lscore, labels.score, shownLabels_.score);
    show(Llife, labels.lives, shownLabels_.lives);
}

void Form1::runStateChanged()
{
    Command1->setText(QString::fromUtf8(texts::startCaption(state().run)));
}

// --- the session's and the platform's side ---

bool Form1::openMessage(const Message &message)
{
    return platform_.openMessage(this, q(texts::messageText(message)));
}

bool Form1::appendScore(const std::string &name, std::int16_t score)
{
    return platform_.appendScore(this, name, score);
}

void Form1::scoreSaved()
{
    input([this] { session_.scoreSaved(); });
}

bool Form1::endOnSignal()
{
    if (closed_)
        return false;
    const Message *open = session_.rules().message();
    if ((open && open->kind == Message::Kind::GameOver) || session_.saving())
        return platform_.saveBeforeExit(state().playerName, state().score);
    return false;
}

void Form1::timerFired(TimerId id)
{
    guarded([this, id] { session_.timer(id); });
}

void Form1::messageClosed()
{
    input([this] { session_.closeMessage(); });
    if (starting_ && !session_.busy())
        startedUp(!state().levelBroken);
}

void Form1::frameDue()
{
    Picture1->showFrame();
}

// --- the window's commands ---

void Form1::showRating()
{
    if (!form2_) {
        // The rating window belongs to the game window: window managers keep
        // it above the game window, also while a message box raises that,
        // and compositors that place windows put it over it. It is made under
        // the tick's guard: no fault of the window's reading ends the program.
        guarded([this] { form2_ = new Form2(platform_.scoreDirectory(), this); });
        if (!form2_)
            return;
        form2_->setWindowIcon(windowIcon());
        connect(form2_, &Form2::messageRaised, this,
                [this](const QString &text) { platform_.showMessage(form2_, text); });
        // Clear is heard before it acts, so a message box it opens comes
        // after it; the window's closing shows up as an event.
        connect(form2_, &Form2::commandClicked, this, [this](WindowCommand command) {
            if (command == WindowCommand::RatingClear)
                tapClick(command);
        });
        form2_->installEventFilter(this);
        form2_->show();
    }
    form2_->raise();
    form2_->activateWindow();
}

void Form1::exitProgram()
{
    closed_ = true;
    state().timers.disableAll();
    platform_.clock().detach();
    if (form2_)
        form2_->close();
    platform_.exitProgram();
}

}  // namespace dotrun
