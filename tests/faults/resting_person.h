#pragma once

#include "directory_files.h"

#include <QMultiHash>
#include <QString>

class frmMain;

// What a press may leave at rest: a whole person, the birthplace black and one of the given rows
// with its province and cadastral code, or a person visibly incomplete, the birthplace dark red
// and the miss marker in the province and cadastral code. Either way the tax code is the one the
// boxes shown make. Returns what is wrong, or an empty text; whole tells which of the two it is.
QString restingPersonFault(const frmMain& form, const QMultiHash<QString, Municipality>& rows,
                           bool* whole = nullptr);
