/*
 * Chains two start-up jobs on side threads: FcInit first, then Qt's font listing, which waits
 * because the second object takes over the first one's thread handle and joins it.
 */
#include "FontWarmUp.h"

#ifdef DOTRUN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>
#include <utility>

#include <QFontDatabase>
#include <QStringList>

namespace dotrun {

FontconfigWarmUp::FontconfigWarmUp()
{
#ifdef DOTRUN_HAVE_FONTCONFIG
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
    }
#endif
}

FontconfigWarmUp::~FontconfigWarmUp()
{
    // Not joinable once the handle has been moved out, or if no thread was started.
    if (thread_.joinable())
        thread_.join();
}

FontDatabaseWarmUp::FontDatabaseWarmUp(FontconfigWarmUp &fontconfig) : fontconfig_(std::move(fontconfig.thread_))
{
    // fontconfig_ is set before the thread starts and, until the thread is
    // joined, used by it alone.
    try {
        thread_ = std::thread([this] {
            if (fontconfig_.joinable())
                fontconfig_.join();
            QFontDatabase::families();
        });
    } catch (const std::system_error &) {
    }
}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    if (thread_.joinable())
        thread_.join();
    // Still joinable only when thread_ could not be started; destroying a joinable std::thread
    // would terminate the program.
    if (fontconfig_.joinable())
        fontconfig_.join();
}

}  // namespace dotrun
