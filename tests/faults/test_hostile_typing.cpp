#include "directory_files.h"
#include "fixture_files.h"
#include "running_window.h"

#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>

namespace {

// For the random keys and for the program's own draws alike.
constexpr std::uint64_t Seed = 1977;

// One key as the user presses it; a paste puts its text on the clipboard first. Events run after
// each key unless it is part of a quick burst, where no timer and no queued key comes between.
struct Stroke {
    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers;
    QString clipboard;
    bool runEventsAfter = true;
};

using Strokes = QList<Stroke>;

Stroke typed(const QString& text) {
    const QChar c = text.at(0);
    // Qt's codes for printable ASCII are the upper-case character itself.
    const bool ascii = c.unicode() > 0x20 && c.unicode() < 0x7f;
    return {ascii ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown, text, {}, {}, true};
}

Stroke control(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    return {key, {}, modifiers, {}, true};
}

Stroke paste(const QString& clipboard) {
    return {Qt::Key_V, {}, Qt::ControlModifier, clipboard, true};
}

Strokes burst(Strokes strokes) {
    for (qsizetype i = 0; i + 1 < strokes.size(); ++i) {
        strokes[i].runEventsAfter = false;
    }
    return strokes;
}

// A first key that names no municipality: its lookup may start a generation, which empties the
// box, and after it the misses of the burst start none. Then one key whose text fills the box to
// the given length, then the key under test.
Strokes fillThenType(int length, const QString& last) {
    const QString n = QStringLiteral("ñ");
    return burst({typed(n), typed(n.repeated(length)), typed(last)});
}

Strokes typedText(const QString& text) {
    Strokes strokes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one key.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        strokes.append(typed(text.mid(i, units)));
        i += units - 1;
    }
    return strokes;
}

Strokes randomKeys(int count, quint32 seed) {
    static const QString printable = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !\"#$%&'()*+,-./:;<=>?@"
        "[\\]^_`{|}~");
    static const Qt::Key controls[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                                       Qt::Key_Right,     Qt::Key_Up,     Qt::Key_Down,
                                       Qt::Key_Home,      Qt::Key_End};
    QRandomGenerator generator(seed);
    Strokes strokes;
    for (int i = 0; i < count; ++i) {
        const quint32 pick = generator.bounded(100);
        if (pick < 2) {
            strokes.append(control(generator.bounded(2) ? Qt::Key_Return : Qt::Key_Enter));
        } else if (pick < 30) {
            strokes.append(control(controls[generator.bounded(int(std::size(controls)))]));
        } else {
            strokes.append(typed(printable.at(generator.bounded(int(printable.size())))));
        }
    }
    return strokes;
}

QString longClipboard() {
    const QString piece = QStringLiteral(
        "Roma\tMilano\nè ñ ß É \U0001F600 \U0001F1EE\U0001F1F9 '; DROP TABLE Comuni; "
        "-- %_% \r\n");
    QString text;
    while (text.size() < 10 * 1024) {
        text += piece;
    }
    return text.left(10 * 1024);
}

const QString NonAscii =
    QStringLiteral("èéàòùìÈñÑßçÇøÅ€ Città Sant'Agata \U0001F600\U0001F1EE\U0001F1F9\U0001F44D");

// Stops the loading tick before each key, so the box stays open for typing; a generation that a
// miss or Enter starts would lock it again 40 ticks later.
void keepUnlocked(frmMain& form) {
    form.Timer2->stop();
    form.txtComune->setReadOnly(false);
}

QString lengthFault(const LimitedLineEdit* box, const char* when, qsizetype key) {
    if (box->text().size() <= box->typedLimit()) {
        return {};
    }
    return QStringLiteral("%1 key %2: %3 characters \"%4\"")
        .arg(QLatin1String(when))
        .arg(key)
        .arg(box->text().size())
        .arg(box->text());
}

} // namespace

Q_DECLARE_METATYPE(Strokes)

class TestHostileTyping : public QObject {
    Q_OBJECT

private slots:
    void typingIntoTheOpenBox_data();
    void typingIntoTheOpenBox();
};

void TestHostileTyping::typingIntoTheOpenBox_data() {
    QTest::addColumn<Strokes>("strokes");

    QTest::newRow("1000 random keys, seed 1977") << randomKeys(1000, static_cast<quint32>(Seed));
    QTest::newRow("paste of 10 KB, at the end, at the start and over a selection")
        << Strokes{paste(longClipboard()),     control(Qt::Key_Home),
                   paste(longClipboard()),     control(Qt::Key_End),
                   control(Qt::Key_Backspace), control(Qt::Key_Backspace),
                   paste(longClipboard()),     control(Qt::Key_A, Qt::ControlModifier),
                   paste(longClipboard())};
    QTest::newRow("non-ASCII letters and emoji") << typedText(NonAscii) + Strokes{paste(NonAscii)};
    QTest::newRow("emoji typed into a box one short of full")
        << fillThenType(39, QStringLiteral("\U0001F600"));
    QTest::newRow("zero-width joiner typed into a full box")
        << fillThenType(40, QStringLiteral("\u200D"));
    QTest::newRow("private-use character typed into a full box")
        << fillThenType(40, QStringLiteral("\uE000"));
    QTest::newRow("SQL metacharacters")
        << typedText(QStringLiteral("'; DROP TABLE Comuni; --")) +
               Strokes{control(Qt::Key_A, Qt::ControlModifier)} + typedText(QStringLiteral("%")) +
               typedText(QStringLiteral("_")) +
               Strokes{control(Qt::Key_Backspace), control(Qt::Key_Backspace)} +
               typedText(QStringLiteral("a%_\"\\'")) +
               Strokes{paste(QStringLiteral("' OR 1=1; DELETE FROM Comuni; --"))};
}

void TestHostileTyping::typingIntoTheOpenBox() {
    QFETCH(Strokes, strokes);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Comuni.mdb"));
    QVERIFY(copyShippedDirectory(path));
    const QByteArray before = pathState(path);
    const qint64 rows = countComuni(path);
    QCOMPARE(rows, 7904);

    RunningWindow window(folder.path(), Seed);
    frmMain& form = window.form();
    QCOMPARE(window.boxes().size(), 0);
    LimitedLineEdit* box = form.txtComune;
    window.pressEnter();

    for (qsizetype i = 0; i < strokes.size(); ++i) {
        const Stroke& stroke = strokes.at(i);
        keepUnlocked(form);
        if (!stroke.clipboard.isNull()) {
            QGuiApplication::clipboard()->setText(stroke.clipboard);
            QCOMPARE(QGuiApplication::clipboard()->text(), stroke.clipboard);
        }
        QTest::sendKeyEvent(QTest::Press, box, stroke.key, stroke.text, stroke.modifiers);
        QString fault = lengthFault(box, "pressing", i);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QTest::sendKeyEvent(QTest::Release, box, stroke.key, stroke.text, stroke.modifiers);
        fault = lengthFault(box, "releasing", i);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (stroke.runEventsAfter) {
            QCoreApplication::processEvents();
            fault = lengthFault(box, "events after", i);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
    QVERIFY(window.waitForRest(5000));

    QCOMPARE(window.boxes().size(), 0);
    QCOMPARE(pathState(path), before);
    QCOMPARE(countComuni(path), rows);
}

QTEST_MAIN(TestHostileTyping)
#include "test_hostile_typing.moc"
