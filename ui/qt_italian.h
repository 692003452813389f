#pragma once

class QCoreApplication;

// Has Qt draw its own texts (message-box buttons, the boxes' context menu...) in Italian, as the
// rest of the window, whatever the machine's locale: loads qtbase_it.qm from Qt's translations.
// Returns false, leaving Qt's English, when the file is not installed.
bool loadQtItalian(QCoreApplication& application);
