#include "window/startup.h"
#include "window/module_entry.h"
#include "ui/frmMain.h"
#include "ui/qt_italian.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int larvanto_window_main(int argc, char** argv,
                                                                           const char* folder) {
    // Under X11, Qt hands each repaint to the server through shared memory and then waits for the
    // server's word that it is done: two more wake-ups for every blink of a caret at rest. This
    // window is small enough to send its pixels down the connection.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("larvanto"));
    loadQtItalian(app);
    frmMain form{std::string(folder)};
    startProgram(form);
    return app.exec();
}
