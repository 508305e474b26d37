// Start-up of the game to the painted name prompt: the steps of main() up
// to the prompt (the application, the style, the platform, the game window,
// the prompt, with the fonts made ready on the side as main() does), then
// the prompt shown; the program ends at the prompt's first paint and prints
// the time of each phase in milliseconds.
//
// DOTRUN_T0 (nanoseconds of CLOCK_REALTIME, set just before the program is
// started, as run.sh does) adds the time before main(): the dynamic loader
// and the libraries' start-up.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QStyleFactory>
#include <QTimer>

#include "Dialogs.h"
#include "FontWarmUp.h"
#include "Form1.h"
#include "QtPlatform.h"

namespace {

long long realtimeNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QObject *target) : target_(target) {}
    long long at = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == target_ && at == 0) {
            at = realtimeNs();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QObject *target_;
};

}  // namespace

int main(int argc, char *argv[])
{
    const long long entered = realtimeNs();
    const long long t0 =
        qEnvironmentVariableIsSet("DOTRUN_T0") ? qEnvironmentVariable("DOTRUN_T0").toLongLong() : entered;
    // As the game does (see bench_timing).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") && qEnvironmentVariableIntValue("DOTRUN_BENCH_MITSHM") != 1)
        qputenv("QT_XCB_NO_MITSHM", "1");
    dotrun::FontconfigWarmUp fontconfig;
    QApplication app(argc, argv);
    const dotrun::FontDatabaseWarmUp fonts(fontconfig);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const long long appReady = realtimeNs();
    const QString here = QCoreApplication::applicationDirPath();
    dotrun::QtPlatform platform(here + QStringLiteral("/map.dat"), here);
    dotrun::Form1 form(platform);
    const long long windowReady = realtimeNs();
    const std::unique_ptr<QInputDialog> prompt = dotrun::makeNamePrompt(&form);
    const long long promptReady = realtimeNs();
    FirstPaint paint(prompt.get());
    prompt->installEventFilter(&paint);
    prompt->show();
    app.exec();
    auto ms = [](long long ns) { return static_cast<double>(ns) / 1e6; };
    std::printf("startup total %.2f before-main %.2f application %.2f window %.2f prompt %.2f show-to-paint %.2f\n",
                ms(paint.at - t0), ms(entered - t0), ms(appReady - entered), ms(windowReady - appReady),
                ms(promptReady - windowReady), ms(paint.at - promptReady));
    return paint.at > 0 ? 0 : 1;
}
