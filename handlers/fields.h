#pragma once

class frmMain;

// The field draws of one person, working through the window's controls and shared state.
void fallo(frmMain& form); // birth date into txtDataNascita
// Empties txtComune, focuses it and queues two birthplace letters for it, in place of any letters
// of an earlier generation still waiting.
void comunone(frmMain& form);
void cellulare(frmMain& form); // mobile number into txtcell, left in appoggio
// Address into txthome; appoggio then holds the tax code box's text, and the watchdog runs
// if that carries the miss marker.
void residente(frmMain& form);
