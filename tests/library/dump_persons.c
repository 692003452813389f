/* Writes what liblarvanto gives as the command line's tsv, to be compared with it byte for byte:
 *   dump_persons persons POPULATION SEED SKIP COUNT [CHUNK]   the persons, in fills of CHUNK
 *   dump_persons check                                        a check of each line of stdin
 * DUMP_UNIQUE set: unique; DUMP_FIELDS: the fields; DUMP_DEFECTS: the share of defects in
 * millionths; LARVANTO_TODAY: the day.
 * Written against the installed header alone, in C99. */
#include "library/larvanto.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void put(const larvanto_text* text) {
    if (text->data)
        fwrite(text->data, 1, text->size, stdout);
}

static int persons(char** argv, int argc) {
    larvanto_options options;
    larvanto_options_init(&options);
    options.population = argv[2];
    options.seed = strtoull(argv[3], NULL, 10);
    options.unique = getenv("DUMP_UNIQUE") != NULL;
    options.today = getenv("LARVANTO_TODAY");
    const char* names = getenv("DUMP_FIELDS");
    options.fields = names && *names ? names : NULL;
    if (getenv("DUMP_DEFECTS"))
        options.defects = strtol(getenv("DUMP_DEFECTS"), NULL, 10);
    const uint64_t skip = strtoull(argv[4], NULL, 10);
    const uint64_t count = strtoull(argv[5], NULL, 10);
    const uint64_t chunk = argc > 6 ? strtoull(argv[6], NULL, 10) : 1000;
    larvanto_generator* generator = NULL;
    if (larvanto_open(&options, &generator) != LARVANTO_OK) {
        fprintf(stderr, "dump_persons: %s\n", larvanto_errmsg(generator));
        larvanto_close(generator);
        return 1;
    }
    const size_t fields = larvanto_field_count(generator);
    larvanto_text* texts = malloc(sizeof *texts * fields * chunk);
    for (uint64_t done = 0; done < count; done += chunk) {
        const uint64_t n = count - done < chunk ? count - done : chunk;
        if (larvanto_fill(generator, skip + done, n, texts) != LARVANTO_OK) {
            fprintf(stderr, "dump_persons: %s\n", larvanto_errmsg(generator));
            return 1;
        }
        for (uint64_t i = 0; i < n * fields; ++i) {
            put(&texts[i]);
            putchar((i + 1) % fields == 0 ? '\n' : '\t');
        }
    }
    free(texts);
    larvanto_close(generator);
    return 0;
}

static int check(void) {
    larvanto_checker* checker = NULL;
    if (larvanto_checker_open(NULL, getenv("LARVANTO_TODAY"), 0, &checker) != LARVANTO_OK) {
        fprintf(stderr, "dump_persons: %s\n", larvanto_checker_errmsg(checker));
        larvanto_checker_close(checker);
        return 1;
    }
    const size_t fields = larvanto_check_field_count();
    for (size_t i = 0; i < fields; ++i)
        printf("%s%c", larvanto_check_field_name(i), i + 1 == fields ? '\n' : '\t');
    larvanto_text texts[LARVANTO_CHECK_FIELDS_MAX];
    char* line = NULL;
    size_t room = 0;
    ssize_t size;
    while ((size = getline(&line, &room, stdin)) >= 0) {
        if (size > 0 && line[size - 1] == '\n')
            --size;
        larvanto_check(checker, line, (size_t)size, texts);
        for (size_t i = 0; i < fields; ++i) {
            put(&texts[i]);
            putchar(i + 1 == fields ? '\n' : '\t');
        }
    }
    free(line);
    larvanto_checker_close(checker);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 6 && strcmp(argv[1], "persons") == 0)
        return persons(argv, argc);
    if (argc == 2 && strcmp(argv[1], "check") == 0)
        return check();
    fprintf(stderr, "usage: dump_persons persons POPULATION SEED SKIP COUNT [CHUNK] | check\n");
    return 2;
}
