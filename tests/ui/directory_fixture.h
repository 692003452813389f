#pragma once

#include <QByteArray>
#include <QString>

#include "fixture_files.h"

// Small directory files, made the way each kind of damage looks on disk.
enum class DirectoryFixture {
    Missing,
    RandomBytes,
    TextFile,
    ZeroBytes,
    Folder,
    NoTable,
    NoIndex,
    Good,
    GoodWithLives, // Good, with table Places
    FaultyLives,   // Good, with a table Places whose second row has a date that is none
};

// Writes the fixture at path (which must not exist yet); false when it could not be made.
bool makeDirectoryFixture(DirectoryFixture kind, const QString& path);
