#pragma once

class frmMain;

// The field draws of one person, working through the window's controls and shared state.
void fallo(frmMain& form);     // birth date into txtDataNascita
void comunone(frmMain& form);  // empties txtComune, focuses it and queues two birthplace letters
void cellulare(frmMain& form); // mobile number into txtcell, left in appoggio
void residente(frmMain& form); // address into txthome; appoggio then holds the tax code box's text
