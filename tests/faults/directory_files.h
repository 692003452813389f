#pragma once

#include <QHash>
#include <QString>

// The shipped directory file and damaged copies of it; the general fixture files (databases from
// statements, plain files, random bytes, the state of a path) are in tests/support.

// The directory file that the build ships beside the program.
QString shippedDirectoryFile();

bool copyShippedDirectory(const QString& path);

// Keeps the first size bytes of the file.
bool cutFile(const QString& path, qint64 size);
// Overwrites everything from offset on with zero bytes, keeping the size.
bool zeroFrom(const QString& path, qint64 offset);
// Overwrites the whole file in place with random bytes, keeping the size.
bool overwriteWithRandomBytes(const QString& path, quint32 seed);

class WriterProcess;
// Has the writer change the file without committing, in a transaction too large for its cache:
// the change spills into the file, and the writer holds its exclusive lock.
bool spillUncommittedChange(WriterProcess& writer, const QString& path);

struct Municipality {
    QString province;
    QString code;
};

// Every row of table Comuni by name (a name may stand more than once), read without writing; empty
// when the file cannot be read.
QMultiHash<QString, Municipality> readComuni(const QString& path);
// Rows of table Comuni, or -1 when they cannot be counted.
qint64 countComuni(const QString& path);
