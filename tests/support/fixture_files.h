#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small files for tests: SQLite databases made from statements, plain files, random bytes.

// Creates the database at path and runs each statement; false (with a warning) on any failure.
bool makeDatabase(const QString& path, const QStringList& statements);

// Writes bytes to path, replacing what is there.
bool makeFile(const QString& path, const QByteArray& bytes);

// The same bytes for the same seed, so a failing case can be rerun.
QByteArray randomBytes(qsizetype size, quint32 seed);

// What lies at path: a file's SHA-256, a folder's entry names, or a mark for nothing at all.
QByteArray pathState(const QString& path);
