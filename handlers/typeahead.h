#pragma once

class frmMain;

// Completes the municipality box from the directory at every key released in it: a hit fills
// the name, province and cadastral code; a miss writes the marker and starts a new person; a
// lookup the directory fails leaves the marker too, then types new letters.
void txtComune_KeyUp(frmMain& form, int KeyCode, int Shift);

// After this many failed lookups since the last birthplace completed or the last press, a failure
// types no new letters; neither does one while the directory is closed.
constexpr int MaxLookupFailuresInARow = 3;

// A miss starts at most this many generations since the last birthplace completed or the last
// press; after that it only writes the marker.
constexpr int MaxMissRunsInARow = 100;
