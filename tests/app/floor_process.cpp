// The floor that the first person of a bulk run is measured against: a process that loads what
// the program loads at the least, Qt Core and SQLite, touches each, and prints one line.
#include <QByteArray>

#include <sqlite3.h>

#include <cstdio>

int main() {
    const QByteArray line = QByteArray("Qt ") + qVersion() + ", SQLite " + sqlite3_libversion();
    std::puts(line.constData());
    return 0;
}
