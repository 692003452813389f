#pragma once

#include <cstdint>

class frmMain;

// Readies the controls and opens the directory; a failure is shown once and the program goes on.
void Form_Load(frmMain& form);

// Asks before the window closes by any way but "E&sci".
void Form_QueryUnload(frmMain& form, std::int16_t& Cancel, int UnloadMode);

// Asks, then ends the program at once.
void cmdExit_Click(frmMain& form);

// Connects every event of the window to its handler.
void wireHandlers(frmMain& form);

// What the entry does: wire, load, then show.
void startProgram(frmMain& form);
