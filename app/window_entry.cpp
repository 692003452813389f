#include "app/startup.h"
#include "app/window_module.h"
#include "ui/frmMain.h"
#include "ui/qt_italian.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int larvanto_window_main(int argc, char** argv,
                                                                           const char* folder)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("larvanto"));
    loadQtItalian(app);
    frmMain form{std::string(folder)};
    startProgram(form);
    return app.exec();
}
