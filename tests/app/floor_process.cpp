// The floor against which tools/figures.sh pairs whole-process timings: the libraries the program
// links, Qt Core and SQLite, and nothing of ours. With no argument it starts, asks SQLite for one
// line and prints it, the least any run of the program does; with --spin N it first runs N
// million steps of a fixed integer mix, a floor of pure computation for timing the long runs.
#include <QCoreApplication>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each step mixes the last one's result, so the work is one chain that no compiler can split.
std::uint64_t spin(std::uint64_t millions) {
    std::uint64_t z = 0;
    for (std::uint64_t i = 0; i < millions * 1000000u; ++i) {
        z += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
    }
    return z;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::uint64_t mixed = 0;
    if (argc == 3 && std::strcmp(argv[1], "--spin") == 0) {
        mixed = spin(std::strtoull(argv[2], nullptr, 10));
    } else if (argc != 1) {
        std::fputs("usage: floor_process [--spin MILLIONS]\n", stderr);
        return 2;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT 'floor'", -1, &statement, nullptr) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_ROW) {
        std::fprintf(stderr, "floor_process: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::printf("%s %llu\n", reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                static_cast<unsigned long long>(mixed));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return 0;
}
