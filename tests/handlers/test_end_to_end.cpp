#include "core/birthdate.h"
#include "core/taxcode.h"
#include "directory/municipality_store.h"
#include "generator/draws.h"
#include "places_list.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/widgets/progress_bar.h"
#include "window/startup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int Presses = 2000;
// Presses that come while the loading of the one before is at its last tick.
constexpr int LatePresses = 300;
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

// Every key with text that reaches a control of the window other than the birthplace box, at its
// first stop.
class StrayKeys : public QObject {
public:
    explicit StrayKeys(frmMain& form) : form_(form) { qApp->installEventFilter(this); }
    ~StrayKeys() override { qApp->removeEventFilter(this); }

    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // A key the birthplace box ignores travels on to the window: not a stray one.
            if (!text.isEmpty() && widget->window() == &form_ && widget != form_.txtComune &&
                !widget->isAncestorOf(form_.txtComune)) {
                seen.append(QStringLiteral("'%1' into %2").arg(text, widget->objectName()));
            }
        }
        return false;
    }

private:
    frmMain& form_;
};

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPressRestsOnAWholePerson();

private:
    // What a whole person at rest must show; the first thing wrong, or an empty text.
    QString restingFault(const frmMain& form);

    QList<MessageBoxCall> messages_;
    larvanto::MunicipalityStore store_;
    larvanto::MunicipalityCursor directory_;
    PlacesList lives_;
};

void TestEndToEnd::initTestCase() {
    lives_ = readPlacesList(QStringLiteral(LARVANTO_PLACES_LIST));
    QVERIFY(!lives_.isEmpty());
    setMessageBoxAnswerer([this](const MessageBoxCall& call) {
        messages_.append(call);
        return MsgAnswer::Ok;
    });
}

void TestEndToEnd::cleanupTestCase() {
    setMessageBoxAnswerer({});
}

QString TestEndToEnd::restingFault(const frmMain& form) {
    static const QRegularExpression mobile(
        QStringLiteral("^(328|347|349|329|333|338|330|340)-[0-8]{7}$"));
    const QString where = describe(form);
    const auto fail = [&where](const QString& what) { return what + QStringLiteral(": ") + where; };
    if (!inPool(surnamePool, form.txtCognome->text()) ||
        !inPool(givenNamePool, form.txtNome->text())) {
        return fail(QStringLiteral("names from no pool"));
    }
    if (!IsDate(u16view(form.txtDataNascita->text())) || form.cboSesso->currentText() != u"M")
        return fail(QStringLiteral("birth date or sex"));

    // The birthplace follows from the last generation's two letters, and from nothing else.
    const QString letters = form.lettera1 + form.lettera2;
    const QString comune = form.txtComune->text();
    if (!directory_.seek(u">=", u16view(letters)).ok() || directory_.eof())
        return fail(QStringLiteral("no name at or after '%1'").arg(letters));
    if (fieldOf(directory_, u"COMU_DESCR") != comune) {
        return fail(QStringLiteral("birthplace is not %1, the first name at or after '%2'")
                        .arg(fieldOf(directory_, u"COMU_DESCR"), letters));
    }
    if (ForeColor(form.txtComune) != ColorBlack)
        return fail(QStringLiteral("birthplace not black"));
    // The first name at or after the box's text is the box's own row (a name may stand twice).
    if (!directory_.seek(u">=", u16view(comune)).ok() ||
        form.txtProvincia->text() != fieldOf(directory_, u"COMU_PROV")) {
        return fail(QStringLiteral("province"));
    }
    const QString code = fieldOf(directory_, u"COMU_COD");
    if (form.txtCodice->text() != code)
        return fail(QStringLiteral("cadastral code"));
    const DateValue born = ToDate(u16view(form.txtDataNascita->text()));
    if (!existedByList(lives_, code, QDate(born.year, born.month, born.day)))
        return fail(
            QStringLiteral("born on %1 where no place then was").arg(form.txtDataNascita->text()));

    const QString expected =
        fromU16(CalcoloCodFis(u16view(form.txtCognome->text()), u16view(form.txtNome->text()),
                              ToDate(u16view(form.txtDataNascita->text())), u"M", u16view(code)));
    if (form.txtCodiceFiscale->text() != expected || expected.size() != 16)
        return fail(QStringLiteral("tax code, expected ") + expected);
    if (!mobile.match(form.txtcell->text()).hasMatch())
        return fail(QStringLiteral("mobile number"));

    const QString viaPrefix = comune + " - Via ";
    const QString home = form.txthome->text();
    const QString streetAndNumber = home.mid(viaPrefix.size());
    const qsizetype space = streetAndNumber.lastIndexOf(u' ');
    bool isNumber = false;
    const int houseNumber = streetAndNumber.mid(space + 1).toInt(&isNumber);
    if (!home.startsWith(viaPrefix) || space <= 0 ||
        !inPool(streetPool, streetAndNumber.left(space)) || !isNumber || houseNumber < 1 ||
        houseNumber > 200 || streetAndNumber.mid(space + 1) != QString::number(houseNumber)) {
        return fail(QStringLiteral("address"));
    }
    return {};
}

// Presses one after the other, each waited out to rest, then presses that come at the loading's
// last tick, while the letters of the press before may still wait: each rests on a whole person
// whose birthplace its own generation's two letters make, and no letter lands outside the box.
void TestEndToEnd::everyPressRestsOnAWholePerson() {
    const QString directoryFile = QStringLiteral(LARVANTO_DIRECTORY_FILE);
    auto store = larvanto::MunicipalityStore::open(u16view(directoryFile));
    QVERIFY2(store.ok(), "the shipped directory does not open");
    store_ = std::move(store).value();
    auto opened = store_.openCursor(u"Comuni");
    QVERIFY(opened.ok());
    directory_ = std::move(opened).value();
    QVERIFY(directory_.setIndex(u"COMUNI2L").ok());

    frmMain form(QFileInfo(directoryFile).absolutePath());
    std::uint64_t tick = 0;
    form.Rnd = RandomSource(Seed, [&tick] { return ++tick; });
    startProgram(form);
    QVERIFY(form.Comuni.isOpen());
    QVERIFY(form.cmdElabora->isEnabled());
    const StrayKeys stray(form);

    int generations = 0;
    bool missed = false;
    // Each generation's letters and birth date, as they stand once it has drawn its fields.
    QList<QPair<QString, QString>> drawn;
    connect(form.txtcell, &QLineEdit::textChanged, this, [&] {
        ++generations;
        drawn.append({form.lettera1 + form.lettera2, form.txtDataNascita->text()});
    });
    connect(form.txtCodice, &QLineEdit::textChanged, this,
            [&missed](const QString& text) { missed = missed || text == u"cocco"; });

    int pressesWithMiss = 0;
    QSet<QString> birthplaces;
    for (int press = 1; press <= Presses; ++press) {
        missed = false;
        QTest::mouseClick(form.cmdElabora, Qt::LeftButton);
        QVERIFY2(
            runUntilRest(form, RestTimeoutMs),
            qPrintable(QStringLiteral("press %1 never rests: %2").arg(press).arg(describe(form))));
        pressesWithMiss += missed ? 1 : 0;
        const QString fault = restingFault(form);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("press %1: %2").arg(press).arg(fault)));
        QVERIFY2(stray.seen.isEmpty(), qPrintable(stray.seen.join(u", ")));
        birthplaces.insert(form.txtComune->text());
        directory_.endReadTransaction();
    }
    // 158 of the 441 pairs of letters name a municipality.
    QVERIFY2(birthplaces.size() <= 158, qPrintable(QString::number(birthplaces.size())));
    // Of the generations the presses drew, those whose letters reached a place that did not exist
    // on their birth date: each was taken for a miss, and a press rested on none of them.
    int hitting = 0;
    int impossible = 0;
    for (const auto& [letters, date] : std::as_const(drawn)) {
        QVERIFY(directory_.seek(u">=", u16view(letters)).ok());
        if (directory_.eof() ||
            !fieldOf(directory_, u"COMU_DESCR").startsWith(letters, Qt::CaseInsensitive))
            continue;
        ++hitting;
        const DateValue born = ToDate(u16view(date));
        impossible += existedByList(lives_, fieldOf(directory_, u"COMU_COD"),
                                    QDate(born.year, born.month, born.day))
                          ? 0
                          : 1;
    }
    directory_.endReadTransaction();
    QCOMPARE(hitting - impossible, Presses);
    const qsizetype pressGenerations = drawn.size();

    // A press queued as the loading tick brings the bar to 39 comes before the 40th tick, and its
    // letters after it: that tick must wait for them.
    int lateQueued = 0;
    int lastTickWithLettersWaiting = 0;
    connect(form.Timer2, &QTimer::timeout, this, [&] {
        if (form.barra->value() == 39 && lateQueued < LatePresses) {
            ++lateQueued;
            QMetaObject::invokeMethod(form.cmdElabora, &QPushButton::click, Qt::QueuedConnection);
        } else if (form.barra->value() == 40 && form.SendKeys.pending() > 0) {
            ++lastTickWithLettersWaiting;
        }
    });
    for (int late = 1; late <= LatePresses; ++late) {
        const int queuedBefore = lateQueued;
        QTest::mouseClick(form.cmdElabora, Qt::LeftButton);
        const QDeadlineTimer deadline(RestTimeoutMs);
        while (lateQueued == queuedBefore && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCOMPARE(lateQueued, queuedBefore + 1);
        QVERIFY2(
            runUntilRest(form, RestTimeoutMs),
            qPrintable(
                QStringLiteral("late press %1 never rests: %2").arg(late).arg(describe(form))));
        const QString fault = restingFault(form);
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("late press %1: %2").arg(late).arg(fault)));
        QVERIFY2(stray.seen.isEmpty(), qPrintable(stray.seen.join(u", ")));
        directory_.endReadTransaction();
    }

    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));
    qInfo("%d presses: %lld generations (%d hitting, %d of them where no place then was), %d "
          "presses with a miss on the way, %lld birthplaces; %d late presses, %d generations in "
          "all, %d times the last tick came with letters still waiting",
          Presses, qint64(pressGenerations), hitting, impossible, pressesWithMiss,
          qint64(birthplaces.size()), LatePresses, generations, lastTickWithLettersWaiting);
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
