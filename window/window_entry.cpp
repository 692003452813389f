#include "ui/frmMain.h"
#include "ui/qt_italian.h"
#include "window/module_entry.h"
#include "window/startup.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

extern "C" __attribute__((visibility("default"))) int larvanto_window_main(int argc, char** argv,
                                                                           const char* folder,
                                                                           WindowGoAhead goAhead,
                                                                           void* context) {
    // Read while the program waits for the display's answer: an X server that has just reset
    // itself, its last client gone, answers only after 20-30 ms. Fontconfig's set-up, which Qt
    // makes before the first text is laid out, needs no display either.
    StartDirectory directory = readStartDirectory(folder);
    FcInit();
    if (!goAhead(context)) {
        // No window after all: fontconfig's state goes with the set-up made for it.
        FcFini();
        return 1;
    }
    // Under X11, Qt hands each repaint to the server through shared memory and then waits for the
    // server's word that it is done: two more wake-ups for every blink of a caret at rest. This
    // window is small enough to send its pixels down the connection.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("larvanto"));
    loadQtItalian(app);
    frmMain form{std::string(folder)};
    startProgram(form, std::move(directory));
    return app.exec();
}
