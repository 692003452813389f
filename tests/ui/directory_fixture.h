#pragma once

#include <QByteArray>
#include <QString>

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

// What lies at path: a file's SHA-256, a folder's entry names, or a mark for nothing at all.
QByteArray pathState(const QString& path);
