#pragma once

#include <QString>

class frmMain;

// One generation: a new person, the loading indicator started, two birthplace letters queued.
void cmdElabora_Click(frmMain& form);

// Loading tick: the bar rises by one; at 40, once no letter waits to be typed, the indicator ends
// and the directory's read transaction with it.
void Timer2_Timer(frmMain& form);

// Watchdog tick: a new generation when the captured tax code carries the directory-miss marker
// and no letter waits, at most MaxWatchdogRunsInARow times until a birthplace is found or the
// user presses again. Stops its timer when it has nothing to watch.
void Timer1_Timer(frmMain& form);
constexpr int MaxWatchdogRunsInARow = 20;

// What a lookup writes into the province and cadastral code when the directory gave no
// birthplace; through the tax code it reaches appoggio, where the watchdog looks for it.
inline const QString MissMarker = QStringLiteral("cocco");

// The tax code from the fields as they stand. Returns false, writing nothing, when the birth
// date text is no date.
bool writeTaxCode(frmMain& form);

// The text with its leading and trailing spaces (only spaces) removed, as a QString.
QString trimSpaces(const QString& text);
