// Start-up work on the side: the fonts made ready on a thread of their own
// while the main thread connects to the display and builds the windows. The
// first text laid out (the name prompt's) would otherwise wait for fontconfig
// to read its configuration and for Qt to register every installed font.
//
//   FontconfigWarmUp fontconfig;           // before the application
//   QApplication app(argc, argv);
//   FontDatabaseWarmUp fonts(fontconfig);  // after it, destroyed before it
//
// Should no thread be had, nothing is done ahead: the fonts are then loaded
// when first needed, as without these.
#pragma once

#include <thread>

namespace dotrun {

// Fontconfig reads its configuration and its font caches: plain C, safe to
// call from any thread, and needing no application.
class FontconfigWarmUp {
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();  // waits for the thread unless it was handed on
    FontconfigWarmUp(const FontconfigWarmUp &) = delete;
    FontconfigWarmUp &operator=(const FontconfigWarmUp &) = delete;

private:
    friend class FontDatabaseWarmUp;
    std::thread thread_;
};

// Qt's font database filled, once the QGuiApplication exists, by a thread
// that first waits for the fontconfig one. The database's functions are
// thread-safe: the main thread asking for a font meanwhile waits until the
// database is filled. The destructor waits for both threads, so the object
// must go before the application.
class FontDatabaseWarmUp {
public:
    explicit FontDatabaseWarmUp(FontconfigWarmUp &fontconfig);
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp &) = delete;
    FontDatabaseWarmUp &operator=(const FontDatabaseWarmUp &) = delete;

private:
    std::thread fontconfig_;  // taken over; joined by thread_, or at the end
    std::thread thread_;
};

}  // namespace dotrun
