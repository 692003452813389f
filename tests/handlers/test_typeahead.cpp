#include "core/birthdate.h"
#include "core/taxcode.h"
#include "handlers/cycle.h"
#include "handlers/typeahead.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "window/startup.h"

#include <sqlite3.h>

#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

struct FixtureRow {
    const char* name;
    const char* province; // nullptr stores NULL
    const char* code;     // nullptr stores NULL
};

// Not in index order, and mixed in case, so that only the index's case-blind order explains
// where a search lands. The two rows with a NULL field make a field read fail.
constexpr FixtureRow fixtureRows[] = {
    {"Roccaraso", "AQ", "H434"},
    {"Zollino", "LE", "M187"},
    {"Abano Terme", "PD", "A001"},
    {"ROMA", "RM", "H501"},
    {"Agliè", "TO", "A074"},
    {"Re", "VB", "H203"},
    {"Milano", "MI", "F205"},
    {"Nulvi", nullptr, "F977"},
    {"Nughedu Santa Vittoria", "OR", nullptr},
};

void bindOrNull(sqlite3_stmt* insert, int column, const char* text) {
    if (text) {
        sqlite3_bind_text(insert, column, text, -1, SQLITE_STATIC);
    } else {
        sqlite3_bind_null(insert, column);
    }
}

// The lives of some of the fixture's places: Agliè twice, Abano Terme only from 1975; Re, Zollino
// and Nulvi never existed.
constexpr const char* fixtureLives =
    "CREATE TABLE Places(code TEXT, kind TEXT, name TEXT, province TEXT, \"begin\" TEXT, "
    "\"end\" TEXT);"
    "INSERT INTO Places VALUES"
    " ('H434', 'C', 'Roccaraso', 'AQ', '1861-03-17', '9999-12-31'),"
    " ('H501', 'C', 'Roma', 'RM', '1871-02-03', '9999-12-31'),"
    " ('F205', 'C', 'Milano', 'MI', '1861-03-17', '9999-12-31'),"
    " ('A074', 'C', 'Agliè', 'TO', '1861-03-17', '1928-06-01'),"
    " ('A074', 'C', 'Agliè', 'TO', '1947-01-01', '9999-12-31'),"
    " ('A001', 'C', 'Abano Terme', 'PD', '1975-01-01', '9999-12-31');";

bool writeFixtureDirectory(const QString& path, bool withLives) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db,
                            "CREATE TABLE Comuni(COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT);"
                            "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE);",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok &&
         (!withLives || sqlite3_exec(db, fixtureLives, nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Comuni VALUES (?1, ?2, ?3)", -1, &insert,
                                  nullptr) == SQLITE_OK;
    for (const FixtureRow& row : fixtureRows) {
        if (!ok) {
            break;
        }
        bindOrNull(insert, 1, row.name);
        bindOrNull(insert, 2, row.province);
        bindOrNull(insert, 3, row.code);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    if (!ok) {
        qWarning("fixture directory: %s", sqlite3_errmsg(db));
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}

// A program folder with the fixture directory in it, with or without the places' lives, or
// without any directory file.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withDirectory = true, bool withLives = false) {
        valid_ = dir_.isValid() &&
                 (!withDirectory || writeFixtureDirectory(dir_.filePath("Comuni.mdb"), withLives));
    }
    bool isValid() const { return valid_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// Starts the window as the program does, with a person on it as a generation leaves one and the
// municipality box unlocked, so that the lookups have a tax code to recompute. No generation runs,
// and the event loop never runs in these tests: queued letters stay queued and can be counted.
void startWithPerson(frmMain& form) {
    startProgram(form);
    form.Rnd = RandomSource(20240611, [] { return std::uint64_t{0}; });
    form.txtCognome->setText("Rossi");
    form.txtNome->setText("Mario");
    form.txtDataNascita->setText("5/3/1972");
    form.txtComune->setReadOnly(false);
}

QString taxCodeWith(const frmMain& form, const QString& code) {
    return fromU16(CalcoloCodFis(u16view(form.txtCognome->text()), u16view(form.txtNome->text()),
                                 ToDate(u16view(form.txtDataNascita->text())),
                                 u16view(form.cboSesso->currentText()), u16view(code)));
}

// SelStart and SelLength as the box reports them: with no selection, the caret position and 0.
int selStart(const QLineEdit* box) {
    return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

int selLength(const QLineEdit* box) {
    return int(box->selectedText().size());
}

const QString sentinel = QStringLiteral("sentinel");

} // namespace

class TestTypeahead : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void blankBoxOnlyEmptiesTag_data();
    void blankBoxOnlyEmptiesTag();
    void completion_data();
    void completion();
    void firstGenerationCompletesFirstLetter();
    void laterGenerationCompletesSecondLetter();
    void backspaceNeverCompletes();
    void unchangedNameCompletesOnce();
    void keyAndShiftDoNotMatter_data();
    void keyAndShiftDoNotMatter();
    void miss_data();
    void miss();
    void birthplaceThatDidNotExistIsAMiss_data();
    void birthplaceThatDidNotExistIsAMiss();
    void aLetterStillToComeIsNotJudged();
    void closedDirectoryMarksThePersonAndTypesNothing_data();
    void closedDirectoryMarksThePersonAndTypesNothing();
    void failedReadTypesNewLetters_data();
    void failedReadTypesNewLetters();
    void failuresInARowStopRetrying();
};

void TestTypeahead::initTestCase() {
    // The window without a directory file reports it once at load.
    setMessageBoxAnswerer([](const MessageBoxCall&) { return MsgAnswer::Ok; });
}

void TestTypeahead::cleanupTestCase() {
    setMessageBoxAnswerer({});
}

void TestTypeahead::blankBoxOnlyEmptiesTag_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty box") << QString();
    QTest::newRow("one space") << QStringLiteral(" ");
    QTest::newRow("three spaces") << QStringLiteral("   ");
}

void TestTypeahead::blankBoxOnlyEmptiesTag() {
    QFETCH(QString, text);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);

    // Dark red with a two-letter Tag: a search of the empty text would find a name and go black.
    form.txtComune->Tag = "ro";
    setForeColor(form.txtComune, ColorDarkRed);
    form.txtProvincia->setText("AQ");
    form.txtCodice->setText("H434");
    form.txtCodiceFiscale->setText("RSSMRA72C05H434X");
    form.txthome->setText("Roccaraso - Via Praga 7");
    form.appoggio = sentinel;
    form.txtComune->setText(text);

    txtComune_KeyUp(form, Qt::Key_Space, 0);

    QCOMPARE(form.txtComune->Tag, QString());
    QCOMPARE(form.txtComune->text(), text);
    QCOMPARE(ForeColor(form.txtComune), ColorDarkRed);
    QCOMPARE(form.txtProvincia->text(), "AQ");
    QCOMPARE(form.txtCodice->text(), "H434");
    QCOMPARE(form.txtCodiceFiscale->text(), "RSSMRA72C05H434X");
    QCOMPARE(form.txthome->text(), "Roccaraso - Via Praga 7");
    QCOMPARE(form.appoggio, sentinel);
    QCOMPARE(form.SendKeys.pending(), 0);
    QVERIFY(form.carica->isHidden());
}

void TestTypeahead::completion_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("code");

    QTest::newRow("a: first name under the letter") << "a"
                                                    << "Abano Terme" << 1 << 10 << "PD"
                                                    << "A001";
    QTest::newRow("ag: name in mixed case") << "ag"
                                            << "Agliè" << 2 << 3 << "TO"
                                            << "A074";
    QTest::newRow("rom: name stored in capitals") << "rom"
                                                  << "ROMA" << 3 << 1 << "RM"
                                                  << "H501";
    QTest::newRow("ROC: typed in capitals") << "ROC"
                                            << "Roccaraso" << 3 << 6 << "AQ"
                                            << "H434";
    QTest::newRow("re: name equal to the text") << "re"
                                                << "Re" << 2 << 0 << "VB"
                                                << "H203";
    QTest::newRow("RE: name equal but for case") << "RE"
                                                 << "Re" << 2 << 0 << "VB"
                                                 << "H203";
    QTest::newRow("agliè: equal with a letter beyond Z") << "agliè"
                                                         << "Agliè" << 5 << 0 << "TO"
                                                         << "A074";
    QTest::newRow("' mil  ': spaces around") << " mil  "
                                             << "Milano" << 3 << 3 << "MI"
                                             << "F205";
}

void TestTypeahead::completion() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, province);
    QFETCH(QString, code);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    setForeColor(form.txtComune, ColorDarkRed);
    form.txtComune->setText(typed);

    txtComune_KeyUp(form, Qt::Key_A, 0);

    QCOMPARE(form.txtComune->text(), shown);
    QCOMPARE(selStart(form.txtComune), start);
    QCOMPARE(selLength(form.txtComune), length);
    QCOMPARE(form.txtProvincia->text(), province);
    QCOMPARE(form.txtCodice->text(), code);
    QCOMPARE(ForeColor(form.txtComune), ColorBlack);
    QCOMPARE(form.txtComune->Tag, typed.trimmed());
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, code));
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
    QVERIFY2(form.txthome->text().startsWith(shown + " - Via "), qPrintable(form.txthome->text()));
    QCOMPARE(form.SendKeys.pending(), 0);
}

void TestTypeahead::firstGenerationCompletesFirstLetter() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    QCOMPARE(form.txtComune->Tag, QString());

    QTest::keyClick(form.txtComune, Qt::Key_A);
    QCOMPARE(form.txtComune->text(), "Abano Terme");
    QCOMPARE(selStart(form.txtComune), 1);
    QCOMPARE(selLength(form.txtComune), 10);
    QCOMPARE(form.txtProvincia->text(), "PD");
    QCOMPARE(form.txtCodice->text(), "A001");
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "A001"));
    QCOMPARE(form.txtComune->Tag, "a");

    // The second letter replaces the selected tail, and completes again.
    QTest::keyClick(form.txtComune, Qt::Key_G);
    QCOMPARE(form.txtComune->text(), "Agliè");
    QCOMPARE(selStart(form.txtComune), 2);
    QCOMPARE(selLength(form.txtComune), 3);
    QCOMPARE(form.txtProvincia->text(), "TO");
    QCOMPARE(form.txtCodice->text(), "A074");
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "A074"));
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
    // The first letter took the directory's case with the completion.
    QCOMPARE(form.txtComune->Tag, "Ag");
    QCOMPARE(ForeColor(form.txtComune), ColorBlack);
}

void TestTypeahead::laterGenerationCompletesSecondLetter() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    // As a generation after a miss leaves the box: emptied, dark red, the missed letters in Tag.
    form.txtComune->Tag = "zq";
    setForeColor(form.txtComune, ColorDarkRed);
    form.txtProvincia->setText("cocco");
    form.txtCodice->setText("cocco");
    form.txtCodiceFiscale->setText(taxCodeWith(form, "cocco"));
    const QString previousTaxCode = form.txtCodiceFiscale->text();
    form.txtComune->setText(QString());

    QTest::keyClick(form.txtComune, Qt::Key_R);
    QCOMPARE(form.txtComune->text(), "r");
    QCOMPARE(ForeColor(form.txtComune), ColorBlack);
    QCOMPARE(form.txtProvincia->text(), "cocco");
    QCOMPARE(form.txtCodice->text(), "cocco");
    QCOMPARE(form.txtCodiceFiscale->text(), previousTaxCode);
    QCOMPARE(form.appoggio, previousTaxCode);
    QCOMPARE(form.txtComune->Tag, "r");
    QVERIFY2(form.txthome->text().startsWith("r - Via "), qPrintable(form.txthome->text()));
    QCOMPARE(form.SendKeys.pending(), 0);

    QTest::keyClick(form.txtComune, Qt::Key_O);
    QCOMPARE(form.txtComune->text(), "Roccaraso");
    QCOMPARE(selStart(form.txtComune), 2);
    QCOMPARE(selLength(form.txtComune), 7);
    QCOMPARE(form.txtProvincia->text(), "AQ");
    QCOMPARE(form.txtCodice->text(), "H434");
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "H434"));
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
    QCOMPARE(form.txtComune->Tag, "ro");
}

void TestTypeahead::backspaceNeverCompletes() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    form.txtComune->setText("rox");
    // As after typing it: a text written by code shows from its start, with the caret there.
    form.txtComune->end(false);
    form.txtComune->Tag = "rox";
    setForeColor(form.txtComune, ColorDarkRed);
    form.txtProvincia->setText("cocco");
    form.txtCodice->setText("cocco");
    form.txtCodiceFiscale->setText(taxCodeWith(form, "cocco"));
    const QString previousTaxCode = form.txtCodiceFiscale->text();

    for (const QString& left : {QStringLiteral("ro"), QStringLiteral("r")}) {
        QTest::keyClick(form.txtComune, Qt::Key_Backspace);
        QCOMPARE(form.txtComune->text(), left);
        QCOMPARE(selLength(form.txtComune), 0);
        QCOMPARE(ForeColor(form.txtComune), ColorBlack);
        QCOMPARE(form.txtProvincia->text(), "cocco");
        QCOMPARE(form.txtCodice->text(), "cocco");
        QCOMPARE(form.txtCodiceFiscale->text(), previousTaxCode);
        QCOMPARE(form.txtComune->Tag, left);
        QCOMPARE(form.SendKeys.pending(), 0);
    }
}

void TestTypeahead::unchangedNameCompletesOnce() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    form.txtComune->setText("ro");
    txtComune_KeyUp(form, Qt::Key_O, 0);
    QCOMPARE(form.txtComune->text(), "Roccaraso");
    // The loading indicator has ended: the box is locked, and keys only move the caret.
    form.txtComune->setReadOnly(true);

    form.txtProvincia->setText("XX");
    form.txtCodice->setText("X000");
    form.appoggio = sentinel;
    QTest::keyClick(form.txtComune, Qt::Key_Right);
    QCOMPARE(form.txtComune->text(), "Roccaraso");
    QCOMPARE(selStart(form.txtComune), 9);
    QCOMPARE(selLength(form.txtComune), 0);
    QCOMPARE(form.txtProvincia->text(), "AQ");
    QCOMPARE(form.txtCodice->text(), "H434");
    QCOMPARE(form.txtComune->Tag, "Roccaraso");
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
    QVERIFY2(form.txthome->text().startsWith("Roccaraso - Via "), qPrintable(form.txthome->text()));

    form.txtProvincia->setText("XX");
    form.txtCodice->setText("X000");
    form.appoggio = sentinel;
    form.txthome->clear();
    QTest::keyClick(form.txtComune, Qt::Key_Left);
    QCOMPARE(form.txtComune->text(), "Roccaraso");
    QCOMPARE(selLength(form.txtComune), 0);
    QCOMPARE(form.txtProvincia->text(), "XX");
    QCOMPARE(form.txtCodice->text(), "X000");
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
    QVERIFY2(form.txthome->text().startsWith("Roccaraso - Via "), qPrintable(form.txthome->text()));
    QCOMPARE(form.SendKeys.pending(), 0);
}

void TestTypeahead::keyAndShiftDoNotMatter_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("O") << int(Qt::Key_O) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+O") << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers();
    QTest::newRow("Right") << int(Qt::Key_Right) << Qt::KeyboardModifiers();
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Alt+Delete")
        << int(Qt::Key_Delete) << (Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers();
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
}

void TestTypeahead::keyAndShiftDoNotMatter() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    form.txtComune->setText("ro");

    // One release alone: it edits nothing, so every row looks up the same text. QTest would also
    // release the modifier keys, each a key-up of its own.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(form.txtComune, &release);

    QCOMPARE(form.txtComune->text(), "Roccaraso");
    QCOMPARE(selStart(form.txtComune), 2);
    QCOMPARE(selLength(form.txtComune), 7);
    QCOMPARE(form.txtProvincia->text(), "AQ");
    QCOMPARE(form.txtCodice->text(), "H434");
    QCOMPARE(form.txtComune->Tag, "ro");
    QCOMPARE(ForeColor(form.txtComune), ColorBlack);
    QCOMPARE(form.SendKeys.pending(), 0);
}

void TestTypeahead::miss_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("colour");

    QTest::newRow("rx lands on Zollino, box black") << "rx" << ColorBlack;
    QTest::newRow("rx lands on Zollino, box dark red") << "rx" << ColorDarkRed;
    QTest::newRow("zz after every name, box black") << "zz" << ColorBlack;
    QTest::newRow("zz after every name, box dark red") << "zz" << ColorDarkRed;
    // Letters beyond Z are not folded, as in the index's order: È does not match è.
    QTest::newRow("AGLIÈ lands on Agliè, box black") << "AGLIÈ" << ColorBlack;
}

void TestTypeahead::miss() {
    QFETCH(QString, typed);
    QFETCH(int, colour);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    form.txtComune->Tag = typed.left(1);
    setForeColor(form.txtComune, colour);
    form.txtProvincia->setText("RM");
    form.txtCodice->setText("H501");
    form.txtCodiceFiscale->setText(taxCodeWith(form, "H501"));
    form.appoggio = sentinel;
    form.txtComune->setText(typed);
    form.txtNome->setFocus();
    QVERIFY(form.carica->isHidden());
    QVERIFY(!form.Timer2->isActive());

    txtComune_KeyUp(form, Qt::Key_X, 0);

    const bool generated = colour == ColorBlack;
    // Each generation queues two letters: one generation ran, or none.
    QCOMPARE(form.SendKeys.pending(), generated ? 2 : 0);
    QCOMPARE(form.carica->isVisible(), generated);
    QCOMPARE(form.Timer2->isActive(), generated);
    const QString left = generated ? QString() : typed;
    QCOMPARE(form.txtComune->text(), left);
    QCOMPARE(form.txtProvincia->text(), "cocco");
    QCOMPARE(form.txtCodice->text(), "cocco");
    QCOMPARE(ForeColor(form.txtComune), ColorDarkRed);
    QCOMPARE(form.txtComune->Tag, typed);
    QCOMPARE(form.focusWidget(), form.txtComune);
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "cocco"));
    QVERIFY(form.txtCodiceFiscale->text().contains("cocco"));
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
    QVERIFY2(form.txthome->text().startsWith(left + " - Via "), qPrintable(form.txthome->text()));
}

void TestTypeahead::birthplaceThatDidNotExistIsAMiss_data() {
    QTest::addColumn<bool>("withLives");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("born");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("completed"); // empty: a miss

    QTest::newRow("Agliè on its last day") << true << "ag"
                                           << "31/5/1928" << ColorBlack << "Agliè";
    QTest::newRow("Agliè on its end day, box black") << true << "ag"
                                                     << "1/6/1928" << ColorBlack << "";
    QTest::newRow("Agliè between its lives, box dark red") << true << "ag"
                                                           << "6/6/1935" << ColorDarkRed << "";
    QTest::newRow("Agliè on the first day of its second life")
        << true << "ag"
        << "1/1/1947" << ColorBlack << "Agliè";
    QTest::newRow("Abano Terme before it began") << true << "ab"
                                                 << "31/12/1974" << ColorBlack << "";
    QTest::newRow("Abano Terme the day it began") << true << "ab"
                                                  << "1/1/1975" << ColorDarkRed << "Abano Terme";
    QTest::newRow("Re, which never existed") << true << "re"
                                             << "5/3/1972" << ColorBlack << "";
    QTest::newRow("Abano Terme before it began, without lives")
        << false << "ab"
        << "31/12/1974" << ColorBlack << "Abano Terme";
    QTest::newRow("Re, without lives") << false << "re"
                                       << "5/3/1972" << ColorBlack << "Re";
}

// A completion to a birthplace that did not exist on the birth date is a miss: the marker, the box
// dark red, and a new generation when the box was black. A directory without the places' lives
// completes as it always did.
void TestTypeahead::birthplaceThatDidNotExistIsAMiss() {
    QFETCH(bool, withLives);
    QFETCH(QString, typed);
    QFETCH(QString, born);
    QFETCH(int, colour);
    QFETCH(QString, completed);
    ProgramFolder folder(true, withLives);
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    QCOMPARE(form.placeLives.has_value(), withLives);
    form.txtDataNascita->setText(born);
    form.txtComune->Tag = typed.left(1);
    setForeColor(form.txtComune, colour);
    form.txtComune->setText(typed);
    form.txtNome->setFocus();

    txtComune_KeyUp(form, Qt::Key_G, 0);

    if (!completed.isEmpty()) {
        QCOMPARE(form.txtComune->text(), completed);
        QVERIFY(form.txtCodice->text() != "cocco");
        QCOMPARE(ForeColor(form.txtComune), ColorBlack);
        QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, form.txtCodice->text()));
        QCOMPARE(form.SendKeys.pending(), 0);
        return;
    }
    const bool generated = colour == ColorBlack;
    QCOMPARE(form.SendKeys.pending(), generated ? 2 : 0);
    QCOMPARE(form.carica->isVisible(), generated);
    QCOMPARE(form.txtComune->text(), generated ? QString() : typed);
    QCOMPARE(form.txtProvincia->text(), "cocco");
    QCOMPARE(form.txtCodice->text(), "cocco");
    QCOMPARE(ForeColor(form.txtComune), ColorDarkRed);
    QCOMPARE(form.txtComune->Tag, typed);
    QCOMPARE(form.focusWidget(), form.txtComune);
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "cocco"));
    QCOMPARE(form.appoggio, form.txtCodiceFiscale->text());
}

// On the first generation the first letter already completes, to a name the second letter then
// replaces: only the completion the generation rests on is judged against the birth date.
void TestTypeahead::aLetterStillToComeIsNotJudged() {
    ProgramFolder folder(true, true);
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    QCOMPARE(form.txtComune->Tag, QString());
    // Abano Terme began in 1975, Agliè's second life in 1947.
    form.txtDataNascita->setText("5/3/1972");
    form.txtComune->setFocus();
    form.SendKeys.send("ag", form.txtComune);
    QCoreApplication::sendPostedEvents(&form.SendKeys, 0);

    QCOMPARE(form.SendKeys.pending(), 0);
    QCOMPARE(form.txtComune->text(), "Agliè");
    QCOMPARE(form.txtCodice->text(), "A074");
    QCOMPARE(ForeColor(form.txtComune), ColorBlack);
    QVERIFY(form.carica->isHidden());
}

void TestTypeahead::closedDirectoryMarksThePersonAndTypesNothing_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("closeCursor");
    QTest::addColumn<bool>("closeDatabase");
    QTest::newRow("no directory file at load") << false << false << false;
    QTest::newRow("cursor closed after load") << true << true << false;
    QTest::newRow("cursor and database closed after load") << true << true << true;
}

// However many keys the user releases, none types new letters, and each leaves the person marked
// as incomplete rather than beside the province and code of an earlier birthplace.
void TestTypeahead::closedDirectoryMarksThePersonAndTypesNothing() {
    QFETCH(bool, withFile);
    QFETCH(bool, closeCursor);
    QFETCH(bool, closeDatabase);
    ProgramFolder folder(withFile);
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    if (closeCursor) {
        form.Comuni.close();
    }
    if (closeDatabase) {
        form.Db.close();
    }
    form.txtComune->Tag = "ab";
    setForeColor(form.txtComune, ColorBlack);
    form.txtProvincia->setText("PD");
    form.txtCodice->setText("A001");
    form.txtCodiceFiscale->setText(taxCodeWith(form, "A001"));
    form.txthome->setText("Abano Terme - Via Praga 7");
    form.appoggio = sentinel;

    for (int release = 1; release <= MaxLookupFailuresInARow + 2; ++release) {
        form.txtComune->setText("ro");
        txtComune_KeyUp(form, Qt::Key_O, 0);
        QCOMPARE(form.SendKeys.pending(), 0);
        QCOMPARE(form.txtComune->text(), "ro");
        QCOMPARE(form.txtComune->Tag, "ro");
        QCOMPARE(ForeColor(form.txtComune), ColorDarkRed);
        QCOMPARE(form.txtProvincia->text(), "cocco");
        QCOMPARE(form.txtCodice->text(), "cocco");
        QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "cocco"));
        QCOMPARE(form.txthome->text(), "Abano Terme - Via Praga 7");
        QCOMPARE(form.appoggio, sentinel);
    }
}

void TestTypeahead::failedReadTypesNewLetters_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("nul: Nulvi's province is NULL") << "nul";
    // The province is read and written before the code's read fails.
    QTest::newRow("nug: Nughedu's code is NULL") << "nug";
}

// What the lookup wrote before the failure gives way to the marker; the new letters then look
// up a new birthplace. No address is drawn and appoggio is left alone.
void TestTypeahead::failedReadTypesNewLetters() {
    QFETCH(QString, typed);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);
    form.txtComune->Tag = "n";
    setForeColor(form.txtComune, ColorBlack);
    form.txtProvincia->setText("RM");
    form.txtCodice->setText("H501");
    form.txtCodiceFiscale->setText(taxCodeWith(form, "H501"));
    form.txthome->setText("ROMA - Via Praga 7");
    form.appoggio = sentinel;
    form.txtNome->setFocus();
    form.txtComune->setText(typed);

    txtComune_KeyUp(form, Qt::Key_L, 0);

    QCOMPARE(form.txtComune->text(), QString());
    QCOMPARE(form.focusWidget(), form.txtComune);
    QCOMPARE(form.SendKeys.pending(), 2);
    QCOMPARE(form.txtComune->Tag, typed);
    QCOMPARE(ForeColor(form.txtComune), ColorDarkRed);
    QCOMPARE(form.txtProvincia->text(), "cocco");
    QCOMPARE(form.txtCodice->text(), "cocco");
    QCOMPARE(form.txtCodiceFiscale->text(), taxCodeWith(form, "cocco"));
    QCOMPARE(form.txthome->text(), "ROMA - Via Praga 7");
    QCOMPARE(form.appoggio, sentinel);
    // No generation: the loading indicator stays off.
    QVERIFY(form.carica->isHidden());
}

// A failure retries with new letters (the box emptied, two letters queued) until
// MaxLookupFailuresInARow failures have come since the last birthplace completed or the last
// press; a lookup that completes nothing does not start the count again.
void TestTypeahead::failuresInARowStopRetrying() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    startWithPerson(form);

    const auto failOnce = [&form] {
        form.txtComune->Tag.clear();
        form.txtComune->setText("nul");
        txtComune_KeyUp(form, Qt::Key_L, 0);
        return form.txtComune->text().isEmpty() && form.SendKeys.pending() == 2;
    };
    const auto clearQueue = [&form] { form.SendKeys.clear(); };
    for (int failure = 1; failure <= MaxLookupFailuresInARow; ++failure) {
        clearQueue();
        QVERIFY2(failOnce(), qPrintable(QStringLiteral("failure %1 did not retry").arg(failure)));
        // Found, completing nothing: the text is no longer than at the failed lookup.
        form.txtComune->setText("mil");
        txtComune_KeyUp(form, Qt::Key_L, 0);
        QCOMPARE(form.txtComune->text(), "mil");
    }
    clearQueue();
    QVERIFY(!failOnce());
    // The name written before the province failed to read stays, dark red beside the marker.
    QCOMPARE(form.txtComune->text(), "Nulvi");
    QCOMPARE(ForeColor(form.txtComune), ColorDarkRed);
    QCOMPARE(form.txtProvincia->text(), "cocco");
    QCOMPARE(form.SendKeys.pending(), 0);
    QCOMPARE(form.watchdogRunsInARow, MaxWatchdogRunsInARow);

    // A birthplace completed starts the count again.
    form.txtComune->Tag.clear();
    form.txtComune->setText("ro");
    txtComune_KeyUp(form, Qt::Key_O, 0);
    QCOMPARE(form.txtComune->text(), "Roccaraso");
    QVERIFY(failOnce());

    // So does a press.
    for (int failure = 2; failure <= MaxLookupFailuresInARow + 1; ++failure) {
        clearQueue();
        failOnce();
    }
    QVERIFY(!failOnce());
    form.cmdElabora->click();
    clearQueue();
    QVERIFY(failOnce());
}

QTEST_MAIN(TestTypeahead)
#include "test_typeahead.moc"
