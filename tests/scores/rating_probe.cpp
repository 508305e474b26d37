// Test helper: the score file's readers under an address-space limit, in a
// process of their own so that the limit and a crash stay there.
//
//     rating_probe DIR LIMIT_MB read     loads the table, then appends a record
//     rating_probe DIR LIMIT_MB window   opens the rating window (offscreen)
//
// Prints what it found ("records N", "rows N", "error TEXT", "saved") and
// exits 0; "skip" when the build's sanitizer takes the address space.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include <QApplication>

#include "Form2.h"
#include "ScoreFile.h"

#if defined(__SANITIZE_ADDRESS__)
#define DOTRUN_PROBE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOTRUN_PROBE_SANITIZED 1
#endif
#endif

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
#ifdef DOTRUN_PROBE_SANITIZED
    std::printf("skip\n");
    return 0;
#endif
    const std::string dir = argv[1];
    const bool window = std::strcmp(argv[3], "window") == 0;
    std::unique_ptr<QApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);  // before the limit: the platform's own reservations
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(std::atoll(argv[2])) << 20;
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    if (!window) {
        dotrun::ScoreFileResult result;
        const dotrun::ScoreTable table = dotrun::loadScoreTable(dir, &result);
        std::printf("records %zu\n", table.size());
        if (!result.ok)
            std::printf("error %s\n", result.error.c_str());
        const dotrun::ScoreFileResult saved = dotrun::appendScore(dir, "probe", 1);
        std::printf(saved.ok ? "saved\n" : "error %s\n", saved.error.c_str());
        return 0;
    }
    dotrun::Form2 form(QString::fromStdString(dir));
    QObject::connect(&form, &dotrun::Form2::messageRaised, [](const QString &) {});
    form.show();
    QApplication::processEvents();
    std::printf("rows %lld\n", static_cast<long long>(form.text1().count(QStringLiteral("\r\n")) - 2));
    if (!form.loadError().isEmpty())
        std::printf("error %s\n", form.loadError().toUtf8().constData());
    return 0;
}
