#include "core/birthdate.h"
#include "core/taxcode.h"
#include "directory/municipality_store.h"
#include "generator/draws.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "app/startup.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int Presses = 300;
constexpr std::uint64_t Seed = 19720305;
// Generous: a press normally rests after 40 ticks of 1 ms, a regeneration after 40 more.
constexpr int RestTimeoutMs = 5000;

template <std::size_t N>
bool inPool(const std::array<std::u16string_view, N>& pool, const QString& text) {
    return std::find(pool.begin(), pool.end(), u16view(text)) != pool.end();
}

bool atRest(const frmMain& form) {
    return form.carica->isHidden() && form.SendKeys.pending() == 0 && !form.Timer2->isActive() &&
           !form.appoggio.contains(QLatin1String("cocco"));
}

// Runs the event loop as the program's own does. QTRY_VERIFY's waits nap 10 ms between passes:
// the 1 ms loading ticks then come once a pass, a press takes ten times as long, and the watchdog
// gets turns that the running program does not give it.
bool runUntilRest(const frmMain& form, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!atRest(form)) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The watchdog ticks every 10 ms, so this never blocks for long.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString describe(const frmMain& form) {
    return QStringLiteral("comune '%1' (%2, %3), cf '%4', home '%5', appoggio '%6', pending %7")
        .arg(form.txtComune->text(), form.txtProvincia->text(), form.txtCodice->text(),
             form.txtCodiceFiscale->text(), form.txthome->text(), form.appoggio)
        .arg(form.SendKeys.pending());
}

QString fieldOf(const larvanto::MunicipalityCursor& cursor, std::u16string_view name) {
    auto value = cursor.field(name);
    return value ? fromU16(value.value()) : QStringLiteral("<error %1>").arg(value.error().number);
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPressRestsOnAWholePerson();

private:
    QList<MessageBoxCall> messages_;
};

void TestEndToEnd::initTestCase() {
    setMessageBoxAnswerer([this](const MessageBoxCall& call) {
        messages_.append(call);
        return MsgAnswer::Ok;
    });
}

void TestEndToEnd::cleanupTestCase() {
    setMessageBoxAnswerer({});
}

void TestEndToEnd::everyPressRestsOnAWholePerson() {
    const QString directoryFile = QStringLiteral(LARVANTO_DIRECTORY_FILE);
    auto store = larvanto::MunicipalityStore::open(u16view(directoryFile));
    QVERIFY2(store.ok(), "the shipped directory does not open");
    auto opened = store.value().openCursor(u"Comuni");
    QVERIFY(opened.ok());
    larvanto::MunicipalityCursor directory = std::move(opened).value();
    QVERIFY(directory.setIndex(u"COMUNI2L").ok());

    frmMain form(QFileInfo(directoryFile).absolutePath());
    std::uint64_t tick = 0;
    form.Rnd = RandomSource(Seed, [&tick] { return ++tick; });
    startProgram(form);
    QVERIFY(form.Comuni.isOpen());
    QVERIFY(form.cmdElabora->isEnabled());

    int generations = 0;
    bool missed = false;
    connect(form.txtcell, &QLineEdit::textChanged, this, [&generations] { ++generations; });
    connect(form.txtCodice, &QLineEdit::textChanged, this,
            [&missed](const QString& text) { missed = missed || text == u"cocco"; });

    const QRegularExpression mobile(QStringLiteral("^(328|347|349|329|333|338|330|340)-[0-8]{7}$"));
    int pressesWithMiss = 0;
    for (int press = 1; press <= Presses; ++press) {
        missed = false;
        QTest::mouseClick(form.cmdElabora, Qt::LeftButton);
        QVERIFY2(
            runUntilRest(form, RestTimeoutMs),
            qPrintable(QStringLiteral("press %1 never rests: %2").arg(press).arg(describe(form))));
        pressesWithMiss += missed ? 1 : 0;
        const QString where = QStringLiteral("press %1: %2").arg(press).arg(describe(form));

        QVERIFY2(inPool(surnamePool, form.txtCognome->text()), qPrintable(where));
        QVERIFY2(inPool(givenNamePool, form.txtNome->text()), qPrintable(where));
        QVERIFY2(IsDate(u16view(form.txtDataNascita->text())), qPrintable(where));
        QCOMPARE(form.cboSesso->currentText(), "M");

        const QString comune = form.txtComune->text();
        QVERIFY2(directory.seek(u">=", u16view(comune)).ok(), qPrintable(where));
        QVERIFY2(!directory.eof() && !directory.noMatch(), qPrintable(where));
        QVERIFY2(fieldOf(directory, u"COMU_DESCR") == comune, qPrintable(where));
        QVERIFY2(ForeColor(form.txtComune) == ColorBlack, qPrintable(where));
        QVERIFY2(form.txtProvincia->text() == fieldOf(directory, u"COMU_PROV"), qPrintable(where));
        const QString code = fieldOf(directory, u"COMU_COD");
        QVERIFY2(form.txtCodice->text() == code, qPrintable(where));

        const QString taxCode = form.txtCodiceFiscale->text();
        QVERIFY2(taxCode.size() == 16, qPrintable(where));
        const QString expected = fromU16(
            CalcoloCodFis(u16view(form.txtCognome->text()), u16view(form.txtNome->text()),
                          ToDate(u16view(form.txtDataNascita->text())), u"M", u16view(code)));
        QVERIFY2(taxCode == expected, qPrintable(where + " expected tax code " + expected));

        QVERIFY2(mobile.match(form.txtcell->text()).hasMatch(), qPrintable(where));

        const QString viaPrefix = comune + " - Via ";
        const QString home = form.txthome->text();
        QVERIFY2(home.startsWith(viaPrefix), qPrintable(where));
        const QString streetAndNumber = home.mid(viaPrefix.size());
        const qsizetype space = streetAndNumber.lastIndexOf(u' ');
        QVERIFY2(space > 0, qPrintable(where));
        QVERIFY2(inPool(streetPool, streetAndNumber.left(space)), qPrintable(where));
        bool isNumber = false;
        const int houseNumber = streetAndNumber.mid(space + 1).toInt(&isNumber);
        QVERIFY2(isNumber && houseNumber >= 1 && houseNumber <= 200, qPrintable(where));
        QVERIFY2(streetAndNumber.mid(space + 1) == QString::number(houseNumber), qPrintable(where));
    }
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));
    qInfo("%d presses, %d generations, %d presses with a miss on the way", Presses, generations,
          pressesWithMiss);
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
