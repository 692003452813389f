#pragma once

#include "directory/municipality_store.h"
#include "directory/place_lives.h"
#include "directory/store_result.h"

#include <cstdint>
#include <optional>
#include <string>

class frmMain;

// What start-up reads of the directory in the program's folder, which needs no window: the file,
// its cursor on COMUNI2L and the lives of the places that the letters reach, each as far as it
// was had before the first failure.
struct StartDirectory {
    larvanto::MunicipalityStore db;
    larvanto::MunicipalityCursor comuni;
    std::optional<larvanto::PlaceLives> placeLives;
    std::optional<larvanto::StoreError> failure;
};
StartDirectory readStartDirectory(const std::string& programFolder);

// Readies the controls and takes the directory as read; a failure is shown once and the program
// goes on. Without one, reads it first.
void Form_Load(frmMain& form, StartDirectory directory);
void Form_Load(frmMain& form);

// Asks before the window closes by any way but "E&sci".
void Form_QueryUnload(frmMain& form, std::int16_t& Cancel, int UnloadMode);

// Asks, then ends the program at once.
void cmdExit_Click(frmMain& form);

// Connects every event of the window to its handler.
void wireHandlers(frmMain& form);

// What the entry does: wire, load, then show.
void startProgram(frmMain& form, StartDirectory directory);
void startProgram(frmMain& form);
