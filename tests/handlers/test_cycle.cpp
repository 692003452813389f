#include "window/startup.h"
#include "core/birthdate.h"
#include "core/taxcode.h"
#include "directory/municipality_store.h"
#include "generator/draws.h"
#include "handlers/cycle.h"
#include "handlers/fields.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/widgets/progress_bar.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int LoadingTicks = 40;
constexpr int GenerousTimeoutMs = 10000;

// Draws "s" then "p" on the first press: a prefix that the shipped directory completes.
constexpr std::uint64_t SeedTypingSp = 12;

enum class Directory { Shipped, Missing };

const QRegularExpression& mobileNumberPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(328|347|349|329|333|338|330|340)-[0-8]{7}$"));
    return pattern;
}

bool isMobileNumber(const QString& text) {
    return mobileNumberPattern().match(text).hasMatch();
}

template <std::size_t N>
bool inPool(const std::array<std::u16string_view, N>& pool, const QString& text) {
    return std::find(pool.begin(), pool.end(), u16view(text)) != pool.end();
}

struct TypedKey {
    QString target;
    QString text;
    bool whileLoading = false;
};

// Every key press that reaches a control of the window, with where it went and whether the
// loading indicator was still up.
class KeyRecorder : public QObject {
public:
    explicit KeyRecorder(frmMain& form) : m_form(form) { qApp->installEventFilter(this); }
    ~KeyRecorder() override { qApp->removeEventFilter(this); }

    QList<TypedKey> keys;

    QString typedText() const {
        QString text;
        for (const TypedKey& key : keys)
            text += key.text;
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key the target ignores travels on to its parents: only its first stop counts.
        if (event->type() == QEvent::KeyPress && event != m_lastPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_form) {
            m_lastPress = event;
            keys.append({watched->objectName(), static_cast<QKeyEvent*>(event)->text(),
                         m_form.carica->isVisible()});
        } else if (event->type() == QEvent::KeyRelease) {
            m_lastPress = nullptr;
        }
        return false;
    }

private:
    frmMain& m_form;
    const QEvent* m_lastPress = nullptr;
};

// The real window, started as the program starts it, drawing a fixed random sequence. Message
// boxes are answered and kept.
class Session {
public:
    ~Session() {
        recorder.reset();
        m_form.reset();
        setMessageBoxAnswerer(nullptr);
    }

    bool start(Directory directory, std::uint64_t seed = 1) {
        QString folder = QFileInfo(QStringLiteral(LARVANTO_DIRECTORY_FILE)).absolutePath();
        if (directory == Directory::Missing) {
            if (!m_emptyFolder.isValid())
                return false;
            folder = m_emptyFolder.path();
        }
        setMessageBoxAnswerer([this](const MessageBoxCall& call) {
            boxes.append(call);
            return MsgAnswer::Ok;
        });
        m_form = std::make_unique<frmMain>(folder);
        m_form->Rnd = RandomSource(seed, [] { return std::uint64_t{0}; });
        recorder = std::make_unique<KeyRecorder>(*m_form);
        startProgram(*m_form);
        if (!QTest::qWaitForWindowActive(m_form.get()))
            return false;
        const qsizetype expectedBoxes = directory == Directory::Missing ? 1 : 0;
        return boxes.size() == expectedBoxes;
    }

    frmMain& form() { return *m_form; }

    // Types whatever is queued, without running timers.
    void typeQueuedKeys() { QCoreApplication::sendPostedEvents(&m_form->SendKeys, 0); }

    QList<MessageBoxCall> boxes;
    std::unique_ptr<KeyRecorder> recorder;

private:
    QTemporaryDir m_emptyFolder;
    std::unique_ptr<frmMain> m_form;
};

QWidget* asWidget(QWidget* w) {
    return w;
}

} // namespace

class TestCycle : public QObject {
    Q_OBJECT

private slots:
    void pressDrawsAPersonAndQueuesTwoLetters();
    void loadingEndsWithTheLettersTyped_data();
    void loadingEndsWithTheLettersTyped();
    void loadingEndsAtExactly40Ticks_data();
    void loadingEndsAtExactly40Ticks();
    void watchdog_data();
    void watchdog();
    void watchdogTicksOnlyWhileAMarkerIsCaptured();
    void writeTaxCodeGatesOnTheDate_data();
    void writeTaxCodeGatesOnTheDate();
    void dateGateShowsItsBoxAndKeepsTheTaxCode_data();
    void dateGateShowsItsBoxAndKeepsTheTaxCode();
    void falloWritesTheDateItDrew();
    void comunoneEmptiesTheBoxAndQueuesItsLetters();
    void cellulareLeavesTheNumberInAppoggio();
    void residenteBuildsTheAddressFromTheBox_data();
    void residenteBuildsTheAddressFromTheBox();
    void secondPressReplacesTheLettersStillWaiting();
};

void TestCycle::pressDrawsAPersonAndQueuesTwoLetters() {
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    form.txtCodice->setText(QStringLiteral(" H501 "));
    form.txtComune->setText(QStringLiteral("Roma"));
    form.txtProvincia->setText(QStringLiteral("RM"));
    form.txthome->setText(QStringLiteral("untouched"));
    const qsizetype boxesBefore = session.boxes.size();

    form.cmdElabora->click();

    QVERIFY2(inPool(givenNamePool, form.txtNome->text()), qPrintable(form.txtNome->text()));
    QVERIFY2(inPool(surnamePool, form.txtCognome->text()), qPrintable(form.txtCognome->text()));
    QCOMPARE(fromU16(surnameAt(form.scelta)), form.txtCognome->text());

    const QString date = form.txtDataNascita->text();
    QVERIFY2(
        QRegularExpression(QStringLiteral("^[1-9]\\d?/[1-9]\\d?/\\d{4}$")).match(date).hasMatch(),
        qPrintable(date));
    QVERIFY2(IsDate(u16view(date)), qPrintable(date));
    QCOMPARE(form.cboSesso->currentText(), QStringLiteral("M"));

    QVERIFY2(isMobileNumber(form.txtcell->text()), qPrintable(form.txtcell->text()));
    QCOMPARE(form.appoggio, form.txtcell->text());

    QCOMPARE(form.txtComune->text(), QString());
    QVERIFY(!form.txtComune->isReadOnly());
    QCOMPARE(form.focusWidget(), asWidget(form.txtComune));
    QVERIFY(form.txtComune->hasFocus());
    QCOMPARE(form.SendKeys.pending(), 2);
    QVERIFY(session.recorder->keys.isEmpty());

    QVERIFY(form.carica->isVisible());
    QVERIFY(form.Timer2->isActive());

    const QString expected =
        fromU16(CalcoloCodFis(u16view(form.txtCognome->text()), u16view(form.txtNome->text()),
                              ToDate(u16view(date)), u"M", u"H501"));
    QCOMPARE(form.txtCodiceFiscale->text(), expected);
    QCOMPARE(expected.size(), 16);

    QCOMPARE(form.txtProvincia->text(), QStringLiteral("RM"));
    QCOMPARE(form.txtCodice->text(), QStringLiteral(" H501 "));
    QCOMPARE(form.txthome->text(), QStringLiteral("untouched"));
    QCOMPARE(session.boxes.size(), boxesBefore);
}

void TestCycle::loadingEndsWithTheLettersTyped_data() {
    QTest::addColumn<bool>("shipped");
    QTest::newRow("shipped directory completes the letters") << true;
    QTest::newRow("no directory leaves the letters") << false;
}

void TestCycle::loadingEndsWithTheLettersTyped() {
    QFETCH(bool, shipped);
    Session session;
    QVERIFY(session.start(shipped ? Directory::Shipped : Directory::Missing, SeedTypingSp));
    frmMain& form = session.form();

    form.cmdElabora->click();
    const QString letters = form.lettera1 + form.lettera2;

    QTRY_VERIFY_WITH_TIMEOUT(!form.carica->isVisible(), GenerousTimeoutMs);
    QCOMPARE(form.barra->value(), 0);
    QVERIFY(!form.Timer2->isActive());
    QVERIFY(form.txtComune->isReadOnly());
    QCOMPARE(form.focusWidget(), asWidget(form.txtNome));
    QVERIFY(form.txtNome->hasFocus());

    const QList<TypedKey>& keys = session.recorder->keys;
    QCOMPARE(keys.size(), 2);
    for (const TypedKey& key : keys) {
        QCOMPARE(key.target, QStringLiteral("txtComune"));
        QVERIFY(key.whileLoading);
    }
    QCOMPARE(session.recorder->typedText(), letters);

    const QString comune = form.txtComune->text();
    if (!shipped) {
        QCOMPARE(comune, letters);
        return;
    }
    QCOMPARE(letters, QStringLiteral("sp"));
    QVERIFY2(comune.startsWith(letters, Qt::CaseInsensitive), qPrintable(comune));
    auto db = larvanto::MunicipalityStore::open(u16view(QStringLiteral(LARVANTO_DIRECTORY_FILE)));
    QVERIFY(db.ok());
    auto cursor = db.value().openCursor(u"Comuni");
    QVERIFY(cursor.ok());
    QVERIFY(cursor.value().setIndex(u"COMUNI2L").ok());
    QVERIFY(cursor.value().seek(u">=", u16view(comune)).ok());
    QVERIFY(!cursor.value().eof());
    QCOMPARE(fromU16(cursor.value().field(u"COMU_DESCR").value()), comune);
    QCOMPARE(form.txtProvincia->text(), fromU16(cursor.value().field(u"COMU_PROV").value()));
    QCOMPARE(form.txtCodice->text(), fromU16(cursor.value().field(u"COMU_COD").value()));
}

void TestCycle::loadingEndsAtExactly40Ticks_data() {
    QTest::addColumn<int>("barAtSecondPress");
    QTest::addColumn<bool>("lettersWaitAtTheLastTick");
    QTest::newRow("one press from idle") << -1 << false;
    QTest::newRow("second press at 0") << 0 << false;
    QTest::newRow("second press at 25") << 25 << false;
    QTest::newRow("second press at 39") << 39 << false;
    QTest::newRow("one press, letters still waiting at 40") << -1 << true;
    QTest::newRow("second press at 39, its letters still waiting at 40") << 39 << true;
}

// Ticks are driven by hand and no event is processed, so the real timer never fires; it stays
// active, which lets the last tick show that it stops it. While letters wait to be typed the bar
// stays full and the box open, however many ticks come.
void TestCycle::loadingEndsAtExactly40Ticks() {
    QFETCH(int, barAtSecondPress);
    QFETCH(bool, lettersWaitAtTheLastTick);
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();

    form.cmdElabora->click();
    int bar = 0;
    if (barAtSecondPress >= 0) {
        form.barra->setValue(barAtSecondPress);
        form.cmdElabora->click();
        bar = barAtSecondPress;
    }
    QCOMPARE(form.barra->value(), bar);

    while (bar + 1 < LoadingTicks) {
        Timer2_Timer(form);
        ++bar;
        QCOMPARE(form.barra->value(), bar);
        QVERIFY(form.carica->isVisible());
        QVERIFY(form.Timer2->isActive());
        QVERIFY(!form.txtComune->isReadOnly());
        QCOMPARE(form.focusWidget(), asWidget(form.txtComune));
    }

    if (lettersWaitAtTheLastTick) {
        QCOMPARE(form.SendKeys.pending(), 2);
        for (int tick = 0; tick < 5; ++tick) {
            Timer2_Timer(form);
            QCOMPARE(form.barra->value(), LoadingTicks);
            QVERIFY(form.carica->isVisible());
            QVERIFY(form.Timer2->isActive());
            QVERIFY(!form.txtComune->isReadOnly());
            QCOMPARE(form.focusWidget(), asWidget(form.txtComune));
        }
    }
    session.typeQueuedKeys();
    QCOMPARE(session.recorder->typedText(), form.lettera1 + form.lettera2);
    for (const TypedKey& key : session.recorder->keys)
        QCOMPARE(key.target, QStringLiteral("txtComune"));

    Timer2_Timer(form);
    QVERIFY(!form.carica->isVisible());
    QCOMPARE(form.barra->value(), 0);
    QVERIFY(!form.Timer2->isActive());
    QVERIFY(form.txtComune->isReadOnly());
    QCOMPARE(form.focusWidget(), asWidget(form.txtNome));
}

void TestCycle::watchdog_data() {
    QTest::addColumn<QString>("appoggio");
    QTest::addColumn<bool>("lettersWaiting");
    QTest::addColumn<int>("runsBefore");
    QTest::addColumn<bool>("generates");
    const QString afterMiss = QStringLiteral("RSSMRC77C05coccoK");
    QTest::newRow("mobile number") << QStringLiteral("328-1234567") << false << 0 << false;
    QTest::newRow("never set") << QString() << false << 0 << false;
    QTest::newRow("marker in capitals") << QStringLiteral("XXCOCCOYY") << false << 0 << false;
    QTest::newRow("marker capitalised") << QStringLiteral("Cocco") << false << 0 << false;
    QTest::newRow("marker cut short") << QStringLiteral("cocc") << false << 0 << false;
    QTest::newRow("marker alone") << QStringLiteral("cocco") << false << 0 << true;
    QTest::newRow("marker inside") << QStringLiteral("XXcoccoYY") << false << 0 << true;
    QTest::newRow("tax code after a miss") << afterMiss << false << 0 << true;
    QTest::newRow("tax code after a miss, one run left")
        << afterMiss << false << MaxWatchdogRunsInARow - 1 << true;
    QTest::newRow("tax code after a miss, no run left")
        << afterMiss << false << MaxWatchdogRunsInARow << false;
    QTest::newRow("tax code after a miss, letters waiting") << afterMiss << true << 0 << false;
}

// A tick that has nothing to watch stops the timer; one that waits for letters keeps it going.
void TestCycle::watchdog() {
    QFETCH(QString, appoggio);
    QFETCH(bool, lettersWaiting);
    QFETCH(int, runsBefore);
    QFETCH(bool, generates);
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    const QString sentinel = QStringLiteral("sentinel");
    form.txtNome->setText(sentinel);
    form.txtCognome->setText(sentinel);
    form.txtcell->setText(sentinel);
    form.appoggio = appoggio;
    form.watchdogRunsInARow = runsBefore;
    if (lettersWaiting)
        form.SendKeys.send(QStringLiteral("ab"), form.txtComune);
    form.Timer1->start();

    Timer1_Timer(form);

    if (!generates) {
        QCOMPARE(form.txtNome->text(), sentinel);
        QCOMPARE(form.txtCognome->text(), sentinel);
        QCOMPARE(form.txtcell->text(), sentinel);
        QCOMPARE(form.appoggio, appoggio);
        QCOMPARE(form.SendKeys.pending(), lettersWaiting ? 2 : 0);
        QCOMPARE(form.watchdogRunsInARow, runsBefore);
        QVERIFY(!form.carica->isVisible());
        QCOMPARE(form.Timer1->isActive(), lettersWaiting);
        return;
    }
    QVERIFY(inPool(givenNamePool, form.txtNome->text()));
    QVERIFY(inPool(surnamePool, form.txtCognome->text()));
    QCOMPARE(form.SendKeys.pending(), 2);
    QVERIFY2(isMobileNumber(form.appoggio), qPrintable(form.appoggio));
    QCOMPARE(form.txtcell->text(), form.appoggio);
    QCOMPARE(form.watchdogRunsInARow, runsBefore + 1);
    QVERIFY(form.carica->isVisible());
}

// The timer runs from the capture of a marked tax code to the first tick that finds no marker:
// at rest nothing wakes the program.
void TestCycle::watchdogTicksOnlyWhileAMarkerIsCaptured() {
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isActive(), GenerousTimeoutMs);

    form.txtCodiceFiscale->setText(QStringLiteral("RSSMRC77C05H501S"));
    residente(form);
    QVERIFY(!form.Timer1->isActive());

    const QString sentinel = QStringLiteral("sentinel");
    form.txtNome->setText(sentinel);
    form.txtCodiceFiscale->setText(QStringLiteral("RSSMRC77C05coccoK"));
    residente(form);
    QVERIFY(form.Timer1->isActive());

    QTRY_VERIFY_WITH_TIMEOUT(form.txtNome->text() != sentinel, GenerousTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isActive(), GenerousTimeoutMs);
    QVERIFY(!form.appoggio.contains(QLatin1String("cocco")));
}

void TestCycle::writeTaxCodeGatesOnTheDate_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("expected");
    const QString previous = QStringLiteral("PREVIOUS");
    QTest::newRow("31/4/1977 is no date") << QStringLiteral("31/4/1977") << "H501" << previous;
    QTest::newRow("empty date") << QString() << "H501" << previous;
    QTest::newRow("abc") << QStringLiteral("abc") << "H501" << previous;
    QTest::newRow("29/2/1977 is no date") << QStringLiteral("29/2/1977") << "H501" << previous;
    QTest::newRow("date with a trailing space")
        << QStringLiteral("5/3/1977 ") << "H501" << previous;
    QTest::newRow("5/3/1977") << QStringLiteral("5/3/1977") << "H501"
                              << QStringLiteral("RSSMRC77C05H501S");
    QTest::newRow("leading zeros read day first")
        << QStringLiteral("05/03/1977") << "H501" << QStringLiteral("RSSMRC77C05H501S");
    QTest::newRow("code trimmed of spaces")
        << QStringLiteral("5/3/1977") << "  H501 " << QStringLiteral("RSSMRC77C05H501S");
    QTest::newRow("only spaces trimmed, a tab kept")
        << QStringLiteral("5/3/1977") << "\tH501 " << QStringLiteral("RSSMRC77C05\tH501Y");
    QTest::newRow("code of spaces only")
        << QStringLiteral("5/3/1977") << "   " << QStringLiteral("RSSMRC77C05Y");
    QTest::newRow("miss marker passed on")
        << QStringLiteral("5/3/1977") << "cocco" << QStringLiteral("RSSMRC77C05coccoK");
}

void TestCycle::writeTaxCodeGatesOnTheDate() {
    QFETCH(QString, date);
    QFETCH(QString, codice);
    QFETCH(QString, expected);
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    form.txtCognome->setText(QStringLiteral("Rossi"));
    form.txtNome->setText(QStringLiteral("Marco"));
    form.txtDataNascita->setText(date);
    form.txtCodice->setText(codice);
    form.txtCodiceFiscale->setText(QStringLiteral("PREVIOUS"));

    const bool written = writeTaxCode(form);

    QCOMPARE(written, expected != QStringLiteral("PREVIOUS"));
    QCOMPARE(form.txtCodiceFiscale->text(), expected);
}

void TestCycle::dateGateShowsItsBoxAndKeepsTheTaxCode_data() {
    QTest::addColumn<QString>("notADate");
    QTest::newRow("31/4/1977") << QStringLiteral("31/4/1977");
    QTest::newRow("empty") << QString();
    QTest::newRow("abc") << QStringLiteral("abc");
}

// fallo only writes real dates, so the date box is spoilt from outside between the mobile
// number (the last field the cycle writes) and the date test.
void TestCycle::dateGateShowsItsBoxAndKeepsTheTaxCode() {
    QFETCH(QString, notADate);
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    form.txtCodiceFiscale->setText(QStringLiteral("PREVIOUS"));
    const QMetaObject::Connection spoiler =
        QObject::connect(form.txtcell, &QLineEdit::textChanged, &form,
                         [&form, notADate] { form.txtDataNascita->setText(notADate); });
    const qsizetype boxesBefore = session.boxes.size();

    form.cmdElabora->click();
    QObject::disconnect(spoiler);

    QCOMPARE(session.boxes.size(), boxesBefore + 1);
    const MessageBoxCall& box = session.boxes.last();
    QCOMPARE(box.text, QStringLiteral("La data di nascita non e' valida."));
    QCOMPARE(box.style, 0);
    QCOMPARE(box.title, QStringLiteral("Larvanto"));
    QCOMPARE(form.txtCodiceFiscale->text(), QStringLiteral("PREVIOUS"));
    QCOMPARE(form.txtDataNascita->text(), notADate);
    QVERIFY(isMobileNumber(form.txtcell->text()));
    QCOMPARE(form.SendKeys.pending(), 2);
    QVERIFY(form.carica->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(!form.carica->isVisible(), GenerousTimeoutMs);
    QCOMPARE(form.barra->value(), 0);
    QCOMPARE(session.boxes.size(), boxesBefore + 1);
}

void TestCycle::falloWritesTheDateItDrew() {
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    for (int draw = 0; draw < 50; ++draw) {
        fallo(form);
        QVERIFY(form.giorno >= 1 && form.giorno <= 31);
        QVERIFY(form.mese >= 1 && form.mese <= 12);
        QVERIFY(form.anno >= 1940 && form.anno <= 2000);
        QCOMPARE(form.txtDataNascita->text(),
                 QStringLiteral("%1/%2/%3").arg(form.giorno).arg(form.mese).arg(form.anno));
        QVERIFY(IsDate(u16view(form.txtDataNascita->text())));
    }
}

void TestCycle::comunoneEmptiesTheBoxAndQueuesItsLetters() {
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    for (int draw = 0; draw < 20; ++draw) {
        form.txtComune->setText(QStringLiteral("Roma"));
        form.txtNome->setFocus();
        session.recorder->keys.clear();

        comunone(form);

        QCOMPARE(form.txtComune->text(), QString());
        QCOMPARE(form.focusWidget(), asWidget(form.txtComune));
        QVERIFY(form.sceltaLettera1 >= 1 && form.sceltaLettera1 <= 21);
        QVERIFY(form.sceltaLettera2 >= 1 && form.sceltaLettera2 <= 21);
        QCOMPARE(form.lettera1, fromU16(letterTable[std::size_t(form.sceltaLettera1 - 1)]));
        QCOMPARE(form.lettera2, fromU16(letterTable[std::size_t(form.sceltaLettera2 - 1)]));
        QCOMPARE(form.sceltaLettera3, std::int16_t{0});
        QCOMPARE(form.lettera3, QString());
        QCOMPARE(form.SendKeys.pending(), 2);
        QVERIFY(session.recorder->keys.isEmpty());

        session.typeQueuedKeys();
        QCOMPARE(form.SendKeys.pending(), 0);
        QCOMPARE(session.recorder->typedText(), form.lettera1 + form.lettera2);
        QCOMPARE(session.recorder->keys.first().target, QStringLiteral("txtComune"));
        QCOMPARE(session.recorder->keys.last().target, QStringLiteral("txtComune"));
    }
}

void TestCycle::cellulareLeavesTheNumberInAppoggio() {
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    for (int draw = 0; draw < 50; ++draw) {
        cellulare(form);
        const QString number = form.txtcell->text();
        QVERIFY2(isMobileNumber(number), qPrintable(number));
        QCOMPARE(form.appoggio, number);
        QVERIFY(std::find(mobilePrefixTable.begin(), mobilePrefixTable.end(), form.numero) !=
                mobilePrefixTable.end());
        QVERIFY(number.startsWith(QString::number(form.numero) + QLatin1Char('-')));
        QCOMPARE(form.conta, std::int16_t{7});
        QCOMPARE(QString::number(form.cifra), number.right(1));
    }
}

void TestCycle::residenteBuildsTheAddressFromTheBox_data() {
    QTest::addColumn<QString>("comune");
    QTest::newRow("completed name") << QStringLiteral("Roma");
    QTest::newRow("typed prefix") << QStringLiteral("ro");
    QTest::newRow("empty box") << QString();
    QTest::newRow("name with spaces and apostrophe") << QStringLiteral("Reggio nell'Emilia");
    QTest::newRow("spaces kept as they stand") << QStringLiteral(" Roma ");
}

void TestCycle::residenteBuildsTheAddressFromTheBox() {
    QFETCH(QString, comune);
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();
    const QString taxCode = QStringLiteral("RSSMRC77C05H501S");
    form.txtCodiceFiscale->setText(taxCode);
    for (int draw = 0; draw < 20; ++draw) {
        form.txtComune->setText(comune);
        form.appoggio = QStringLiteral("328-1234567");

        residente(form);

        QVERIFY(form.scelta >= 1 && form.scelta <= 25);
        QVERIFY(form.numero >= 1 && form.numero <= 200);
        QCOMPARE(form.nomeVia, fromU16(streetAt(form.scelta)));
        QCOMPARE(form.txthome->text(), comune + QStringLiteral(" - Via ") + form.nomeVia +
                                           QLatin1Char(' ') + QString::number(form.numero));
        QCOMPARE(form.appoggio, taxCode);
        QCOMPARE(form.txtComune->text(), comune);
    }
}

// The first press's letters belong to a person the second press has replaced.
void TestCycle::secondPressReplacesTheLettersStillWaiting() {
    Session session;
    QVERIFY(session.start(Directory::Missing));
    frmMain& form = session.form();

    form.cmdElabora->click();
    // Something already in the box while the first letters wait.
    QTest::keyClick(form.txtComune, 'r');
    QCOMPARE(form.txtComune->text(), QStringLiteral("r"));
    session.recorder->keys.clear();

    form.cmdElabora->click();
    const QString secondLetters = form.lettera1 + form.lettera2;

    QCOMPARE(form.txtComune->text(), QString());
    QCOMPARE(form.SendKeys.pending(), 2);
    // Wherever the user has put the focus meanwhile, the letters go to the birthplace box.
    form.txtCognome->setFocus();
    const QString surname = form.txtCognome->text();

    session.typeQueuedKeys();

    QCOMPARE(form.SendKeys.pending(), 0);
    QCOMPARE(session.recorder->typedText(), secondLetters);
    for (const TypedKey& key : session.recorder->keys) {
        QCOMPARE(key.target, QStringLiteral("txtComune"));
        QVERIFY(key.whileLoading);
    }
    QCOMPARE(form.txtComune->text(), secondLetters);
    QCOMPARE(form.txtCognome->text(), surname);
}

QTEST_MAIN(TestCycle)
#include "test_cycle.moc"
