/* The C interface's errors come back as statuses with messages, for every kind of bad input;
 * fields may be chosen; handles on two threads give the same persons as one. */
#include "library/larvanto.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Drives the library through its public C calls, mostly by giving one wrong input at a time and
   comparing the returned status, and often the message, with what is expected. A check that does
   not hold prints its place and adds to the shared counter below, and the run goes on, so one run
   can report several failures. main calls the groups in turn and makes the exit status from the
   counter. The counter is a plain int: codes, which also runs on other threads, must not use
   EXPECT or touch it. */
static int failures = 0;

/* The condition is evaluated once, so calls with side effects can stand inside it. The do/while
   wrapper makes the macro a single statement, usable after an if without braces. */
#define EXPECT(condition)                                                                          \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: FAIL %s\n", __FILE__, __LINE__, #condition);                   \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

/* Opens with the options, expects the status and a message holding the word. */
static void expectOpen(const larvanto_options* options, int status, const char* word) {
    /* Starts as NULL so that the later check shows larvanto_open stored a handle even when it
       failed; the message is read through that handle. */
    larvanto_generator* generator = NULL;
    const int got = larvanto_open(options, &generator);
    EXPECT(got == status);
    EXPECT(generator != NULL);
    /* A NULL word skips the message and leaves only the status and the handle checked. */
    if (word && !strstr(larvanto_errmsg(generator), word)) {
        fprintf(stderr, "  message '%s' lacks '%s'\n", larvanto_errmsg(generator), word);
        ++failures;
    }
    larvanto_close(generator);
}

/* The options are set up again before each case, so that a bad value from the case before cannot
   be what causes the refusal. */
static void badOptions(void) {
    larvanto_options options;
    larvanto_options_init(&options);
    options.population = "moon";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "population");
    larvanto_options_init(&options);
    options.fields = "surname,shoe_size";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "shoe_size");
    larvanto_options_init(&options);
    options.fields = "";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "fields");
    larvanto_options_init(&options);
    options.fields = "iban,pec,iban";
    /* The quotes and the wording are part of the match, so the message has to name the repeated
       field and not merely mention fields. */
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "'iban' is given twice");
    larvanto_options_init(&options);
    options.fields = "iban,,pec";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "empty field name");
    larvanto_options_init(&options);
    options.fields = "all,iban";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "unknown field 'all'");
    larvanto_options_init(&options);
    /* One past the largest share: 1000000 millionths is every row, which allFieldsAndDefects opens
       with success. */
    options.defects = 1000001;
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "defects");
    larvanto_options_init(&options);
    options.defects = -2;
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "defects");
    larvanto_options_init(&options);
    /* No population is set here, and the message must point to italy. The next case does set
       italy, so there the value X itself is refused. */
    options.sex = "F";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "italy");
    larvanto_options_init(&options);
    options.population = "italy";
    options.sex = "X";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "sex");
    larvanto_options_init(&options);
    options.population = "italy";
    /* Each year is plausible alone; the range is reversed, 2000 being after 1990. */
    options.born_from = 2000;
    options.born_to = 1990;
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "born");
    larvanto_options_init(&options);
    options.population = "italy";
    options.age_youngest = 30;
    options.age_oldest = 151;
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "age");
    larvanto_options_init(&options);
    options.population = "italy";
    /* Well formed, but February has no day 30, so checking the shape alone would let it through. */
    options.today = "2027-02-30";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "today");
    /* Before the window's last births: persons born after today, documents before their birth. */
    larvanto_options_init(&options);
    /* The day just before the first one accepted, 2001-01-01. */
    options.today = "2000-12-31";
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "2001-01-01 to 2199-12-31");
    larvanto_options_init(&options);
    options.population = "italy";
    options.abroad = 1000001;
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "abroad");
    larvanto_options_init(&options);
    options.directory = "/nonexistent/Comuni.mdb";
    expectOpen(&options, LARVANTO_ERROR_DIRECTORY, "/nonexistent/Comuni.mdb");
    larvanto_options_init(&options);
    options.directory = FIXTURE_DIRECTORY;
    expectOpen(&options, LARVANTO_ERROR_DIRECTORY, NULL);
    larvanto_options_init(&options);
    options.version = 99;
    expectOpen(&options, LARVANTO_ERROR_ARGUMENT, "larvanto_options_init");
    /* NULL options must still yield a handle with a message, as expectOpen requires. */
    expectOpen(NULL, LARVANTO_ERROR_ARGUMENT, "options");
    /* Called directly because expectOpen always passes somewhere to store the handle; without one,
       only the status can be checked. */
    EXPECT(larvanto_open(&options, NULL) == LARVANTO_ERROR_ARGUMENT);
}

/* The fills share one generator and their order matters: with unique set, each accepted range
   decides where the next must start. */
static void badFills(void) {
    larvanto_options options;
    larvanto_options_init(&options);
    options.unique = 1;
    larvanto_generator* generator = NULL;
    EXPECT(larvanto_open(&options, &generator) == LARVANTO_OK);
    /* Room for 4 persons of 10 fields, as no fields are chosen; a larger default set would need a
       larger array. */
    larvanto_text texts[10 * 4];
    EXPECT(larvanto_fill(generator, 0, 4, NULL) == LARVANTO_ERROR_ARGUMENT);
    /* The end of the range does not fit in 64 bits: UINT64_MAX + 4 wraps round to 3. */
    EXPECT(larvanto_fill(generator, UINT64_MAX, 4, texts) == LARVANTO_ERROR_ARGUMENT);
    /* The first accepted fill may start anywhere, here at 10. It covers 10 to 13, so the next
       starts at 14 and ends at 17. */
    EXPECT(larvanto_fill(generator, 10, 4, texts) == LARVANTO_OK);
    EXPECT(larvanto_fill(generator, 14, 4, texts) == LARVANTO_OK);
    /* unique counts codes in the order they are filled: a range elsewhere is refused */
    EXPECT(larvanto_fill(generator, 0, 4, texts) == LARVANTO_ERROR_ARGUMENT);
    /* The message must give the position where filling can go on, 14 + 4 = 18. */
    EXPECT(strstr(larvanto_errmsg(generator), "18") != NULL);
    /* A count of zero writes nothing, so NULL is accepted here though it was refused for 4
       persons. */
    EXPECT(larvanto_fill(generator, 18, 0, NULL) == LARVANTO_OK);
    larvanto_close(generator);
    EXPECT(larvanto_fill(NULL, 0, 1, texts) == LARVANTO_ERROR_ARGUMENT);
    EXPECT(larvanto_field_count(NULL) == 0);
    larvanto_close(NULL);
}

static void chosenFields(void) {
    larvanto_options options;
    larvanto_options_init(&options);
    options.fields = "tax_code,surname";
    larvanto_generator* generator = NULL;
    EXPECT(larvanto_open(&options, &generator) == LARVANTO_OK);
    EXPECT(larvanto_field_count(generator) == 2);
    EXPECT(strcmp(larvanto_field_name(generator, 0), "tax_code") == 0);
    /* Two fields have indexes 0 and 1, so 2 is the first one out of range. */
    EXPECT(larvanto_field_name(generator, 2) == NULL);
    larvanto_text texts[2];
    EXPECT(larvanto_fill(generator, 0, 1, texts) == LARVANTO_OK);
    EXPECT(texts[0].size == 16);
    larvanto_close(generator);
}

/* All the fields, the defect last; and options set up by a program of version 1, which knew no
 * defects and so read none. */
static void allFieldsAndDefects(void) {
    larvanto_options options;
    larvanto_options_init(&options);
    options.fields = "all";
    /* The full million makes a defect certain in every row, so looking at one person is enough. */
    options.defects = 1000000;
    options.today = "2027-01-04";
    larvanto_generator* generator = NULL;
    EXPECT(larvanto_open(&options, &generator) == LARVANTO_OK);
    const size_t fields = larvanto_field_count(generator);
    EXPECT(fields == larvanto_known_field_count() + 1);
    EXPECT(strcmp(larvanto_field_name(generator, fields - 1), "defect") == 0);
    /* Indexes start at 0, so this is the first field after the default ones: "all" keeps the
       defaults in front. */
    EXPECT(strcmp(larvanto_field_name(generator, LARVANTO_DEFAULT_FIELD_COUNT), "street") == 0);
    larvanto_text texts[64];
    /* The && stops the fill from running when the row would not fit in the 64 texts. */
    EXPECT(fields <= 64 && larvanto_fill(generator, 0, 1, texts) == LARVANTO_OK);
    EXPECT(texts[fields - 1].size > 0); /* every row has a defect */
    larvanto_close(generator);
    larvanto_options_init(&options);
    options.version = 1;
    options.defects = 12345678; /* past a version 1 struct: never read */
    /* Success shows the value was not read, since anything above 1000000 is refused. The count
       must also lack the extra defect column. */
    EXPECT(larvanto_open(&options, &generator) == LARVANTO_OK);
    EXPECT(larvanto_field_count(generator) == LARVANTO_DEFAULT_FIELD_COUNT);
    larvanto_close(generator);
}

static void checks(void) {
    larvanto_checker* checker = NULL;
    EXPECT(larvanto_checker_open(NULL, "2027-13-01", 0, &checker) == LARVANTO_ERROR_ARGUMENT);
    /* A failed open is closed too, before the next open overwrites the pointer. */
    larvanto_checker_close(checker);
    EXPECT(larvanto_checker_open("/nonexistent", NULL, 0, &checker) == LARVANTO_ERROR_DIRECTORY);
    larvanto_checker_close(checker);
    EXPECT(larvanto_checker_open(NULL, NULL, 2, &checker) == LARVANTO_ERROR_ARGUMENT);
    larvanto_checker_close(checker);
    EXPECT(larvanto_checker_open(NULL, "2027-01-04", 0, &checker) == LARVANTO_OK);
    larvanto_text texts[LARVANTO_CHECK_FIELDS_MAX];
    EXPECT(larvanto_check(checker, "RSSMRC77C05H501S", 16, texts) == LARVANTO_OK);
    /* The text is compared by its size and bytes, without relying on a terminating zero. */
    EXPECT(texts[1].size == 5 && memcmp(texts[1].data, "valid", 5) == 0);
    /* The length is passed explicitly because the input begins with a zero byte. Unreadable input
       is a result and not an error: the status is OK and field 1 is still filled, while field 3
       has no data. */
    EXPECT(larvanto_check(checker, "\0\xff\n", 3, texts) == LARVANTO_OK);
    EXPECT(texts[3].data == NULL && texts[1].data != NULL);
    /* NULL with length 0 counts as an empty input; NULL with length 3 is refused. */
    EXPECT(larvanto_check(checker, NULL, 0, texts) == LARVANTO_OK);
    EXPECT(larvanto_check(checker, NULL, 3, texts) == LARVANTO_ERROR_ARGUMENT);
    EXPECT(larvanto_check(NULL, "X", 1, texts) == LARVANTO_ERROR_ARGUMENT);
    EXPECT(larvanto_check_field_count() == 10);
    EXPECT(larvanto_check_field_name(10) == NULL);
    larvanto_checker_close(checker);
}

/* The tax codes of persons 0 to 19999 of seed 9, one after the other. */
static void* codes(void* out) {
    /* Each call opens its own generator, so threads share no handle. The buffer behind out must
       hold 20000 * 16 = 320000 bytes. */
    larvanto_options options;
    larvanto_options_init(&options);
    options.seed = 9;
    options.fields = "tax_code";
    larvanto_generator* generator = NULL;
    if (larvanto_open(&options, &generator) == LARVANTO_OK) {
        /* One text per person is enough because a single field is chosen. */
        larvanto_text texts[1000];
        for (int done = 0; done < 20000; done += 1000) {
            larvanto_fill(generator, (uint64_t)done, 1000, texts);
            /* Codes are packed in 16-byte slots without terminators: with done 3000 and i 5, the
               code goes to offset 3005 * 16 = 48080. */
            for (int i = 0; i < 1000; ++i)
                memcpy((char*)out + (done + i) * 16, texts[i].data, 16);
        }
    }
    larvanto_close(generator);
    return NULL;
}

static void threads(void) {
    /* Static because the three buffers take 960000 bytes together, a lot for a stack. */
    static char alone[20000 * 16], first[20000 * 16], second[20000 * 16];
    /* Finishes before either thread starts, giving the result to compare with. */
    codes(alone);
    pthread_t a, b;
    pthread_create(&a, NULL, codes, first);
    pthread_create(&b, NULL, codes, second);
    /* Both joins must come before the comparisons, or the buffers could still be being written. */
    pthread_join(a, NULL);
    pthread_join(b, NULL);
    EXPECT(memcmp(alone, first, sizeof alone) == 0);
    EXPECT(memcmp(alone, second, sizeof alone) == 0);
}

int main(void) {
    EXPECT(strncmp(larvanto_version(), "1.", 2) == 0);
    badOptions();
    badFills();
    chosenFields();
    allFieldsAndDefects();
    checks();
    threads();
    if (failures == 0)
        puts("all passed");
    /* The count itself is not returned: on POSIX systems only the low 8 bits reach the parent, so
       256 failures would look like success. */
    return failures == 0 ? 0 : 1;
}
