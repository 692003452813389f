/* liblarvanto: fictitious Italian persons with valid tax codes, and the check of a code.
 *
 * The same persons, field for field and byte for byte, as `larvanto --seed S --skip K` writes,
 * and the same records as `larvanto --check`. Every function returns a status; a failed one
 * leaves a message in the handle (larvanto_errmsg). Nothing here exits or prints. A handle is
 * used by one thread at a time; handles of their own on several threads are independent. */
#ifndef LARVANTO_H
#define LARVANTO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LARVANTO_VERSION_MAJOR 1
#define LARVANTO_VERSION_MINOR 1

/* The version of the library that is running, "1.1 (0.2)": the interface, then the program. */
const char* larvanto_version(void);

typedef enum larvanto_status {
    LARVANTO_OK = 0,
    LARVANTO_ERROR_ARGUMENT = 1,  /* a bad option or argument; the message names it */
    LARVANTO_ERROR_DIRECTORY = 2, /* the directory file cannot be read or is not one */
    LARVANTO_ERROR_MEMORY = 3,    /* memory could not be had */
    LARVANTO_ERROR_UNIQUE = 4     /* unique: all eight codes of a plain code are given already */
} larvanto_status;

/* A UTF-8 text that is not NUL-terminated; data is NULL for a field a record does not hold. */
typedef struct larvanto_text {
    const char* data;
    size_t size;
} larvanto_text;

/* The choices of a generator, as the command line's options. Set them up with
 * larvanto_options_init, which gives the command line's defaults, then change what you need. */
typedef struct larvanto_options {
    unsigned version;       /* LARVANTO_OPTIONS_VERSION, set by larvanto_options_init */
    const char* population; /* "window" or "italy"; NULL for window */
    const char* directory;  /* the directory file; NULL for the one installed with the library */
    uint64_t seed;
    /* The population italy only: */
    const char* sex; /* "M" or "F"; NULL for both */
    int born_from;   /* the birth years, 1900 to this year; 0 for all of today's residents */
    int born_to;
    int age_youngest; /* ages on today's date, 0 to 150; -1 for all of today's residents */
    int age_oldest;
    long abroad; /* the share born abroad in millionths, 0 to 1000000; -1 for the default */
    /* Both populations: */
    const char* today;  /* "YYYY-MM-DD" from 2001-01-01 to 2199-12-31, the day of ages, births,
                           documents and defects; NULL for the local date */
    int unique;         /* non-zero: no tax code twice among the persons filled, in their order */
    const char* fields; /* the fields of a record, names separated by commas, each once, or "all"
                           (every known field); NULL for the command line's ten default fields */
    /* Since version 2: */
    long defects; /* --defects: the share of records with a defect in their code, in millionths,
                     0 to 1000000; the records end in the field "defect", the defect's word (""
                     on a record without one). -1, the default, for none and no such field. */
} larvanto_options;

/* Options set up by a program built against version 1 of this header are still accepted. */
#define LARVANTO_OPTIONS_VERSION 2

void larvanto_options_init(larvanto_options* options);

typedef struct larvanto_generator larvanto_generator;

/* Opens a generator. On LARVANTO_OK or any error but LARVANTO_ERROR_MEMORY, *generator is a
 * handle (holding the message on error) that larvanto_close must close. */
int larvanto_open(const larvanto_options* options, larvanto_generator** generator);
/* The message of the handle's last failure, "" when none; valid until the next call. */
const char* larvanto_errmsg(const larvanto_generator* generator);
/* The fields of each record, in order, and their names ("surname", "tax_code", ...). */
size_t larvanto_field_count(const larvanto_generator* generator);
const char* larvanto_field_name(const larvanto_generator* generator, size_t field);
/* Fills the persons first to first + count - 1 of the seed's sequence (`--skip first`):
 * fields receives count * larvanto_field_count() texts, record after record. The texts are
 * the handle's until its next call. Consecutive ranges cost nothing extra; any other range
 * costs at most one block of 4096 persons to reach. With unique, only a range that starts
 * where the last one ended is accepted. */
int larvanto_fill(larvanto_generator* generator, uint64_t first, uint64_t count,
                  larvanto_text* fields);
/* Every field a generator knows, whether chosen or not, in the order of --fields all; the first
 * LARVANTO_DEFAULT_FIELD_COUNT are the default fields. */
#define LARVANTO_DEFAULT_FIELD_COUNT 10
size_t larvanto_known_field_count(void);
const char* larvanto_known_field_name(size_t field);
/* Closes the handle; NULL is nothing to close. */
void larvanto_close(larvanto_generator* generator);

typedef struct larvanto_checker larvanto_checker;

/* Opens a checker on the directory file (NULL for the installed one). today is the day that
 * makes a birth date future, "YYYY-MM-DD"; NULL for the local date. With LARVANTO_CHECK_STRICT
 * in flags, a valid code with notes gets its first note as its result (--strict). Handles as
 * larvanto_open. */
#define LARVANTO_CHECK_STRICT 1u
int larvanto_checker_open(const char* directory, const char* today, unsigned flags,
                          larvanto_checker** checker);
const char* larvanto_checker_errmsg(const larvanto_checker* checker);
/* The fields of a check's record: tax_code, result, notes, sex, birth_date, birthplace,
 * province, cadastral_code, omocode_level, plain_code. */
size_t larvanto_check_field_count(void);
/* Never more fields than this in a check's record, however many later versions add. */
#define LARVANTO_CHECK_FIELDS_MAX 32
const char* larvanto_check_field_name(size_t field);
/* Checks size bytes of any kind at code: fields receives larvanto_check_field_count() texts,
 * the handle's until its next call; result is "valid" or the fault's word. */
int larvanto_check(larvanto_checker* checker, const char* code, size_t size, larvanto_text* fields);
void larvanto_checker_close(larvanto_checker* checker);

#ifdef __cplusplus
}
#endif

#endif
