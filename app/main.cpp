#include "ui/frmMain.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("larvanto"));
    frmMain form(QCoreApplication::applicationDirPath());
    startProgram(form);
    return app.exec();
}
