#pragma once

class frmMain;

// Completes the municipality box from the directory at every key released in it: a hit fills
// the name, province and cadastral code; a miss writes the marker and starts a new person.
void txtComune_KeyUp(frmMain& form, int KeyCode, int Shift);

// Lookups that fail this many times in a row, with the directory open, stop typing new letters.
constexpr int MaxLookupFailuresInARow = 3;
