// The editor window's dialogs: a broken level file reported in the game's
// words and opened in part to be mended, and the question about unsaved
// changes before they are lost.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "BoardCanvas.h"
#include "Dialogs.h"
#include "EditorWindow.h"
#include "FakeHost.h"
#include "FileLocations.h"
#include "GameTexts.h"
#include "LevelFile.h"
#include "Renderer.h"
#include "RuleMazes.h"
#include "Translations.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

// Runs act on the next modal dialog, once it is open.
void whenModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Answers a question box by the text of one of its buttons.
void answer(const QString &button, QStringList *asked = nullptr)
{
    whenModal([=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY2(box, "not a question");
        if (asked)
            asked->append(box->text());
        for (QAbstractButton *b : box->buttons())
            if (b->text() == button)
                return b->click();
        QFAIL(qPrintable("no button " + button));
    });
}

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

EditorEnvironment environment(const QTemporaryDir &dir)
{
    EditorEnvironment env;
    const QString shipped = QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat");
    const QString data = dir.filePath("data");
    env.shippedMaze = [shipped] { return shipped; };
    env.userDataDirectory = [data] { return data; };
    env.gameProgram = dir.filePath("no-game");
    env.ownMaze = [data](const QString &program) {
        // As the game's own rule decides, with this test's data folder.
        const QString beside = QDir(QFileInfo(program).absolutePath()).filePath("map.dat");
        return QFileInfo::exists(beside) ? OwnMaze{beside, true} : OwnMaze{QDir(data).filePath("map.dat"), false};
    };
    return env;
}

}  // namespace

class TestEditorWindow : public QObject {
    Q_OBJECT

private slots:
    // A broken file: the game's message, then (when cells were read before
    // the fault) the offer to open them, as a maze saved nowhere yet.
    void brokenFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("offered");
        QTest::newRow("fault after two cells") << QByteArray("1|2|\r\n7|x|\r\n") << true;
        QTest::newRow("fault in the first field") << QByteArray("||\r\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void brokenFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.dat");
        write(path, text);
        Board board;
        const std::string expected =
            texts::levelFaultMessage(readLevelFile(path.toStdString(), board), path.toStdString());

        EditorWindow window(environment(dir));
        window.newFromShipped();
        QString shown;
        QStringList asked;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<MessageDialog *>(w);
            QVERIFY2(box, "not the game's message box");
            shown = box->label()->text();
            if (offered)
                answer(QStringLiteral("Да"), &asked);
            box->okButton()->click();
        });
        QCOMPARE(window.openFile(path), offered);
        QCOMPARE(shown, QString::fromStdString(expected));
        QCOMPARE(asked.size(), offered ? 1 : 0);
        if (offered) {
            QCOMPARE(window.document().maze().code(1, 0), i16(2));
            QVERIFY(window.document().maze().given(0, 1));
            QVERIFY(!window.document().maze().given(1, 1));
            QVERIFY(window.document().modified());
            QVERIFY(!window.windowTitle().contains("broken.dat"));
        } else {
            // The maze shown before stays.
            QCOMPARE(window.document().maze().code(10, 8), CellPlayerRight);
            QVERIFY(!window.document().modified());
        }
    }

    // The table of small mazes in the panel: the finding of each rule is
    // listed in its colour's place, a click on it marks its cells, and
    // opening another maze or starting a new one takes the marks off.
    void ruleMazesInPanel_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t k = 0; k < test::ruleMazes().size(); ++k)
            QTest::newRow(test::ruleMazes()[k].name) << static_cast<int>(k);
    }
    void ruleMazesInPanel()
    {
        QFETCH(int, row);
        const test::RuleMaze &r = test::ruleMazes()[static_cast<std::size_t>(row)];
        QTemporaryDir dir;
        LevelResult read;
        const Maze shipped = Maze::fromFile(environment(dir).shippedMaze().toStdString(), &read);
        const QString path = dir.filePath("rule.dat");
        int error = 0;
        QVERIFY(writeLevelFile(path.toStdString(), test::ruleMaze(shipped, r).toText(), &error));

        EditorWindow window(environment(dir));
        window.show();
        QVERIFY(window.openFile(path));
        auto *list = window.findChild<QListWidget *>("checks");
        QVERIFY(list);
        const auto &found = window.findings();
        QCOMPARE(static_cast<std::size_t>(list->count()), found.size());
        QCOMPARE(playable(found), r.playable);
        const auto f = std::find_if(found.begin(), found.end(), [&](const Finding &g) { return g.topic == r.topic; });
        QCOMPARE(f != found.end(), r.present);
        if (f == found.end())
            return;
        QListWidgetItem *item = list->item(static_cast<int>(f - found.begin()));
        QVERIFY(item->text().endsWith(QString::fromStdString(f->text)));
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QCOMPARE(window.canvas()->shownCells(), f->cells);
        if (r.shownX >= 0)
            QCOMPARE(window.canvas()->shownCells().front(), (std::pair{r.shownX, r.shownY}));

        QVERIFY(window.openFile(path));
        QVERIFY(window.canvas()->shownCells().empty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        window.newEmpty();
        QVERIFY(window.canvas()->shownCells().empty());
    }

    // "Use as my maze" writes where the game that Play starts reads: beside
    // a portable copy (asking before it replaces that map.dat), else in the
    // user's data folder; a maze with red faults is asked about first. The
    // message names the file and the game.
    void useAsMine_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::addColumn<bool>("faulty");
        QTest::addColumn<QStringList>("answers");  // to the questions, in order
        QTest::addColumn<bool>("written");
        QTest::newRow("installed") << false << false << QStringList{} << true;
        QTest::newRow("portable, replaced") << true << false << QStringList{"Да"} << true;
        QTest::newRow("portable, kept") << true << false << QStringList{"Нет"} << false;
        QTest::newRow("red faults, saved anyway") << false << true << QStringList{"Да"} << true;
        QTest::newRow("red faults, not saved") << false << true << QStringList{"Нет"} << false;
    }
    void useAsMine()
    {
        QFETCH(bool, portable);
        QFETCH(bool, faulty);
        QFETCH(QStringList, answers);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString beside = dir.filePath("map.dat");
        if (portable)
            write(beside, "0|\r\n");
        const QString target = portable ? beside : dir.filePath("data/map.dat");

        EditorWindow window(environment(dir));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.newFromShipped();
        if (faulty) {
            window.selectTool(Tool::Raw);
            window.findChild<QSpinBox *>()->setValue(CellWallHorizontal);
            // A dot walled over: 211 are left.
            QTest::mouseClick(window.canvas(), Qt::LeftButton, {}, window.canvas()->cellCentre(1, 16));
            QVERIFY(!playable(window.findings()));
        }
        QStringList asked;
        QString told;
        for (const QString &a : answers)
            answer(a, &asked);
        QString toldTitle;
        if (written)
            whenModal([&](QWidget *w) {
                if (auto *box = qobject_cast<MessageDialog *>(w)) {
                    told = box->label()->text();
                    toldTitle = box->windowTitle();
                    box->okButton()->click();
                }
            });
        QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
        QTRY_COMPARE(asked.size(), answers.size());
        if (faulty)
            QVERIFY(asked.first().contains("ошибки"));
        LevelResult r;
        const Maze saved = Maze::fromFile(target.toStdString(), &r);
        QCOMPARE(r.ok() && saved.code(10, 8) == window.document().maze().code(10, 8) && saved.code(1, 1) == CellDot,
                 written);
        if (written) {
            QTRY_VERIFY(!told.isEmpty());
            QVERIFY(told.contains(QDir::toNativeSeparators(target)));
            QVERIFY(told.contains(dir.filePath("no-game")));
            QVERIFY(told.contains(portable ? "переносная копия" : "установленная игра"));
            // The box is the editor's, and the maze is that file now.
            QCOMPARE(toldTitle, QStringLiteral("Dotrun: редактор лабиринта"));
            QVERIFY(window.windowTitle().startsWith("map.dat"));
            QVERIFY(!window.isWindowModified());
        } else {
            QVERIFY(window.windowTitle().startsWith("без имени"));
        }
    }

    // A question shows a long path on one line, laid out as its label lays
    // out its text.
    void questionKeepsPathWhole()
    {
        QTemporaryDir dir;
        const QString deep = dir.filePath("a-portable-copy/of-the-game");
        QVERIFY(QDir().mkpath(deep));
        EditorEnvironment env = environment(dir);
        env.gameProgram = QDir(deep).filePath("dotrun");
        write(QDir(deep).filePath("map.dat"), "0|\r\n");
        EditorWindow window(env);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.newFromShipped();
        QList<QPair<int, int>> pathLines;  // the lines of each path's first and last character
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY2(box, "not a question");
            auto *label = box->findChild<QLabel *>("qt_msgbox_label");
            QVERIFY(label);
            const QString text = label->text();
            QTextLayout layout(text, label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(label->contentsRect().width());
            layout.endLayout();
            auto lineOf = [&](qsizetype at) {
                for (int k = 0; k < layout.lineCount(); ++k)
                    if (at < layout.lineAt(k).textStart() + layout.lineAt(k).textLength())
                        return k;
                return -1;
            };
            for (qsizetype open = text.indexOf("«"); open >= 0; open = text.indexOf("«", open + 1))
                pathLines.append({lineOf(open), lineOf(text.indexOf("»", open))});
            box->reject();
        });
        QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
        QTRY_COMPARE(pathLines.size(), 2);
        for (const auto &[first, last] : pathLines)
            QCOMPARE(first, last);
    }

    // Ctrl+O starts where a maze of the game is: a portable copy's folder,
    // else the user's data folder if there is one, else home; it makes no
    // folder, also when it is cancelled.
    void openDialogStart_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::newRow("portable copy") << true;
        QTest::newRow("installed, no data folder yet") << false;
    }
    void openDialogStart()
    {
        QFETCH(bool, portable);
        QTemporaryDir dir;
        if (portable)
            write(dir.filePath("map.dat"), "0|\r\n");
        EditorWindow window(environment(dir));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.newFromShipped();
        QString folder;
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            QVERIFY2(d, "not a file dialog");
            folder = d->directory().absolutePath();
            d->reject();
        });
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(!folder.isEmpty());
        QCOMPARE(folder, portable ? QDir(dir.path()).absolutePath() : QDir::home().absolutePath());
        QVERIFY(!QFileInfo::exists(dir.filePath("data")));
    }

    // The real rule of where the game being used reads: the portable copy's
    // map.dat beside it, else the user's data folder.
    void ownMazeLocation()
    {
        QTemporaryDir dir;
        const FileLocations installed = dotrun::ownMazeLocation(dir.path());
        QVERIFY(!installed.portable);
        QCOMPARE(installed.levelFile, QDir(dotrun::userDataDirectory()).filePath("map.dat"));
        write(dir.filePath("map.dat"), "0|\r\n");
        const FileLocations portable = dotrun::ownMazeLocation(dir.path());
        QVERIFY(portable.portable);
        QCOMPARE(portable.levelFile, dir.filePath("map.dat"));
    }

    // An untitled Save starts in the user's data folder with a name that is
    // not taken there; after a save the next untitled one starts in that folder.
    void untitledSaveStart()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("data"));
        write(dir.filePath("data/maze.dat"), "0|\r\n");
        EditorWindow window(environment(dir));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.newFromShipped();
        QString offered;
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            QVERIFY2(d, "not a file dialog");
            offered = d->selectedFiles().value(0);
            d->reject();
        });
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(offered, dir.filePath("data/maze-2.dat"));
    }

    // Ctrl+1, Ctrl+2 and Ctrl+3 size the window to the board, both ways.
    void zoomSizesWindow()
    {
        QTemporaryDir dir;
        EditorWindow window(environment(dir));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // At 100 % already: the window keeps its size.
        const QSize opened = window.size();
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(window.size(), opened);
        const QSize small = window.size();
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(window.size().height() > small.height());
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(window.size(), small);
    }

    // The board's first picture is the game's: its first draw shows frame 1.
    void firstPictureIsTheGames()
    {
        QTemporaryDir dir;
        LevelResult r;
        const Maze m = Maze::fromFile(environment(dir).shippedMaze().toStdString(), &r);
        GameState state;
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x)
                state.board(x, y) = m.code(x, y);
        test::FakeHost host;
        Game game(state, host);
        game.draw();
        Renderer renderer(Sprites::load());
        renderer.paint(state);
        QCOMPARE(BoardCanvas::paintBoard(m, Sprites::load()), renderer.image());
    }

    // Qt's own buttons and dialogs speak Russian.
    void qtTranslations()
    {
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm"))
            QSKIP("qtbase_ru.qm is not installed");
        QVERIFY(loadQtTranslations(*qApp));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    }

    // Started on a broken file, the editor is on the screen before it says
    // so: the message and the question open over its middle.
    void questionsOverTheWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.dat");
        write(path, "1|2|\r\n7|x|\r\n");
        QList<QPoint> offsets;
        auto offset = [&](QWidget *box) {
            QWidget *editor = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<EditorWindow *>(w))
                    editor = w;
            QVERIFY(editor && editor->isVisible());
            offsets.append(box->frameGeometry().center() - editor->frameGeometry().center());
        };
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<MessageDialog *>(w);
            QVERIFY2(box, "not the game's message box");
            offset(box);
            whenModal([&](QWidget *q) {
                offset(q);
                QTimer::singleShot(0, [] {
                    for (QWidget *t : QApplication::topLevelWidgets())
                        if (qobject_cast<EditorWindow *>(t))
                            t->close();
                });
                for (QAbstractButton *b : qobject_cast<QMessageBox *>(q)->buttons())
                    if (b->text() == QStringLiteral("Нет"))
                        b->click();
            });
            box->okButton()->click();
        });
        runEditor(path, environment(dir));
        QCOMPARE(offsets.size(), 2);
        // Within a few pixels: the message box settles its width as it opens.
        for (const QPoint &d : offsets)
            QVERIFY2(std::abs(d.x()) <= 10 && std::abs(d.y()) <= 10,
                     qPrintable(QStringLiteral("off by %1, %2").arg(d.x()).arg(d.y())));
    }

    // Unsaved changes: Cancel keeps the window, Save writes the file first,
    // Don't save lets it go.
    void unsavedChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("mine.dat");
        EditorWindow window(environment(dir));
        window.newEmpty();
        window.setFilePath(path);
        window.show();
        QVERIFY(window.close());  // nothing changed: no question

        window.show();
        window.selectTool(Tool::Dot);
        auto *canvas = window.canvas();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->cellCentre(3, 3));
        QCOMPARE(window.document().maze().code(3, 3), CellDot);
        QVERIFY(window.isWindowModified());

        QStringList asked;
        answer(QStringLiteral("Отмена"), &asked);
        QVERIFY(!window.close());
        QCOMPARE(asked.size(), 1);
        QVERIFY(!QFile::exists(path));

        answer(QStringLiteral("Сохранить"));
        QVERIFY(window.close());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("13|0|0|0|"));
        QVERIFY(!window.isWindowModified());

        window.show();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->cellCentre(4, 3));
        answer(QStringLiteral("Не сохранять"));
        QVERIFY(window.close());
        saved.seek(0);
        LevelResult r;
        QCOMPARE(Maze::fromText(saved.readAll().toStdString(), &r).code(4, 3), CellEmpty);
    }
};

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
