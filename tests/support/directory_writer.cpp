// Another program writing the directory file while the tests read it: each line on standard
// input is SQL, run at once on one connection, answered by a line "ok" or "error CODE MESSAGE".
// End of input closes the connection, rolling back what is not committed; a test that kills the
// process instead leaves what a crashed writer leaves.
//   directory_writer PATH
#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: directory_writer PATH\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("error %d %s\n", sqlite3_errcode(db), sqlite3_errmsg(db));
        return 1;
    }
    std::string sql;
    while (std::getline(std::cin, sql)) {
        char* message = nullptr;
        const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        if (code == SQLITE_OK) {
            std::printf("ok\n");
        } else {
            std::printf("error %d %s\n", code, message ? message : sqlite3_errstr(code));
        }
        sqlite3_free(message);
        std::fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}
