#include "window/startup.h"

#include "generator/person_maker.h"
#include "handlers/cycle.h"
#include "handlers/typeahead.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

#include <QPushButton>
#include <QTimer>

namespace {

void showOpenFailure(const larvanto::StoreError& error) {
    MsgBox(QStringLiteral("FasMsg: ") + QString::number(error.number) + QLatin1Char(' ') +
               QString::fromStdString(error.description),
           MsgStyle::OkOnly);
}

// Cursor first, then the database, each only as far as it was opened.
void closeDirectory(frmMain& form) {
    form.Comuni.close();
    form.Db.close();
    form.placeLives.reset();
}

} // namespace

StartDirectory readStartDirectory(const std::string& programFolder) {
    StartDirectory read;
    const std::string path = programFolder + "/Comuni.mdb";
    auto db = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!db) {
        read.failure = db.error();
        return read;
    }
    read.db = std::move(db).value();
    auto cursor = read.db.openCursor(u"Comuni");
    if (!cursor) {
        read.failure = cursor.error();
        return read;
    }
    read.comuni = std::move(cursor).value();
    if (auto indexed = read.comuni.setIndex(u"COMUNI2L"); !indexed) {
        read.failure = indexed.error();
        return read;
    }
    // The lives of only the places that the letters can reach, found by the seeks the type-ahead
    // will run; a pair whose seek fails here fails again, and says so, when it is typed.
    std::optional<larvanto::StoreError> unreached;
    const BirthplaceTable reached = BirthplaceTable::complete(read.comuni, unreached);
    read.comuni.endReadTransaction();
    // Without them (a directory of one's own, or an older one) birthplaces are completed as they
    // always were; with faulty ones too, once the fault has been shown.
    auto lives = larvanto::PlaceLives::read(read.db, reached.codes());
    // Start-up waits for a writer's lock as every reader of the directory does; the type-ahead's
    // seeks run on the window's thread between keystrokes, where a wait would freeze the window,
    // so they fail at once and the lookup says so.
    read.db.setLockWait(std::chrono::milliseconds{0});
    if (!lives) {
        read.failure = lives.error();
        return read;
    }
    read.placeLives = std::move(lives).value();
    return read;
}

void Form_Load(frmMain& form, StartDirectory directory) {
    form.txtComune->setReadOnly(true);
    form.cboSesso->addItem(QStringLiteral("M"));
    // Raises the list's Click at once, which enables "&Genera".
    form.cboSesso->setCurrentIndex(0);

    form.Db = std::move(directory.db);
    form.Comuni = std::move(directory.comuni);
    form.placeLives = std::move(directory.placeLives);
    if (directory.failure)
        showOpenFailure(*directory.failure);
}

void Form_Load(frmMain& form) {
    Form_Load(form, readStartDirectory(form.programFolder()));
}

void Form_QueryUnload(frmMain& form, std::int16_t& Cancel, int /*UnloadMode*/) {
    if (MsgBox(QStringLiteral("Sicuri di voler uscire?"), MsgStyle::YesNo | MsgStyle::Question,
               QStringLiteral("Uscita.")) == MsgAnswer::Yes) {
        closeDirectory(form);
        return;
    }
    Cancel = 1;
}

void cmdExit_Click(frmMain& form) {
    if (MsgBox(QStringLiteral("Uscire dal programma?"), MsgStyle::YesNo | MsgStyle::Question,
               QStringLiteral("Ke famo!?!?!")) != MsgAnswer::Yes)
        return;
    closeDirectory(form);
    form.endProgram();
}

void wireHandlers(frmMain& form) {
    QObject::connect(form.cmdElabora, &QPushButton::clicked, &form, [&form] {
        // A press asks anew: the bounds on what runs by itself start again.
        form.watchdogRunsInARow = 0;
        form.missRunsInARow = 0;
        form.lookupFailuresInARow = 0;
        cmdElabora_Click(form);
    });
    QObject::connect(form.cmdExit, &QPushButton::clicked, &form, [&form] { cmdExit_Click(form); });
    QObject::connect(form.Timer1, &QTimer::timeout, &form, [&form] { Timer1_Timer(form); });
    QObject::connect(form.Timer2, &QTimer::timeout, &form, [&form] { Timer2_Timer(form); });
    QObject::connect(&form, &frmMain::txtComune_KeyUp, &form,
                     [&form](int key, int shift) { txtComune_KeyUp(form, key, shift); });
    form.QueryUnload = [&form](std::int16_t& cancel, int mode) {
        Form_QueryUnload(form, cancel, mode);
    };
}

void startProgram(frmMain& form, StartDirectory directory) {
    wireHandlers(form);
    Form_Load(form, std::move(directory));
    form.show();
}

void startProgram(frmMain& form) {
    startProgram(form, readStartDirectory(form.programFolder()));
}
