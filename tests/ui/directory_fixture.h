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
};

// Writes the fixture at path (which must not exist yet); false when it could not be made.
bool makeDirectoryFixture(DirectoryFixture kind, const QString& path);
