#include "handlers/typeahead.h"

#include "core/birthdate.h"
#include "directory/prefix_completion.h"
#include "handlers/cycle.h"
#include "handlers/fields.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/qt_text.h"

#include <QTimer>

namespace {

// Whether the generation may rest on the place of this code: a tax code for a place that did not
// exist on the birth date could never have been issued, so such a completion counts as a miss.
// Only the completion a generation rests on is judged, the one with no letter of it still to
// come; the directory may hold no lives, and a birth date box without a date judges nothing.
bool bornThere(const frmMain& form, const QString& codice) {
    if (!form.placeLives || form.SendKeys.pending() > 0)
        return true;
    const auto nascita = ReadDate(u16view(form.txtDataNascita->text()));
    return !nascita || form.placeLives->existed(u16view(trimSpaces(codice)), *nascita);
}

// Completed: a hit that filled the birthplace; Found: a hit on text no longer than at the last
// lookup, which completes nothing.
enum class Lookup { Blank, Completed, Found, Missed, Failed };

// The name over the typed text with what it adds selected, then the province, the cadastral code
// and the tax code that follows them. Stops where a field failed to read, leaving what it wrote.
bool writeBirthplace(frmMain& form, const QString& typed, const larvanto::Completion& hit) {
    form.txtComune->setText(fromU16(hit.name));
    const int start = int(typed.size());
    form.txtComune->setSelection(start, int(form.txtComune->text().size()) - start);
    if (!hit.province)
        return false;
    form.txtProvincia->setText(fromU16(hit.province.value()));
    if (!hit.code)
        return false;
    form.txtCodice->setText(fromU16(hit.code.value()));
    writeTaxCode(form);
    return true;
}

// The marker in the province and the cadastral code; it reaches the tax code, and through it the
// watchdog.
void writeMarker(frmMain& form) {
    form.txtProvincia->setText(MissMarker);
    form.txtCodice->setText(MissMarker);
    writeTaxCode(form);
}

// No birthplace: a new person while the box is black, and the marker.
void writeMiss(frmMain& form) {
    // A directory in which no pair of letters completes would otherwise regenerate for ever; on
    // the shipped one a hundred misses in a row come once in 10^19 presses.
    if (ForeColor(form.txtComune) == ColorBlack && form.missRunsInARow < MaxMissRunsInARow) {
        ++form.missRunsInARow;
        cmdElabora_Click(form);
    }
    writeMarker(form);
    form.txtComune->setFocus(Qt::OtherFocusReason);
}

// What every lookup that finishes leaves: the box's colour, the text looked up in Tag, an address.
void settle(frmMain& form, const QString& typed, int colour) {
    if (ForeColor(form.txtComune) != colour)
        setForeColor(form.txtComune, colour);
    form.txtComune->Tag = typed;
    residente(form);
}

// The lookup proper, on the typed text. Stops where the directory fails, leaving the rest undone.
Lookup lookUp(frmMain& form, const QString& typed) {
    if (typed.isEmpty()) {
        form.txtComune->Tag.clear();
        return Lookup::Blank;
    }
    const auto found = larvanto::completeTypedText(form.Comuni, u16view(typed));
    if (!found)
        return Lookup::Failed;
    if (found.value() && form.txtComune->Tag.size() >= typed.size()) {
        settle(form, typed, ColorBlack);
        return Lookup::Found;
    }
    // A text that sorts after every name is no birthplace either, nor one that did not exist on
    // the birth date: both count as a miss.
    const bool bornElsewhere = found.value() && found.value()->code &&
                               !bornThere(form, fromU16(found.value()->code.value()));
    if (!found.value() || bornElsewhere) {
        writeMiss(form);
        settle(form, typed, ColorDarkRed);
        return Lookup::Missed;
    }
    if (!writeBirthplace(form, typed, *found.value()))
        return Lookup::Failed;
    form.watchdogRunsInARow = 0;
    form.missRunsInARow = 0;
    settle(form, typed, ColorBlack);
    return Lookup::Completed;
}

// A lookup that could not finish may have written the name, or the province, of a record it then
// failed to read. The person shows as incomplete, as after a miss: the marker in the province,
// the cadastral code and the tax code, the box dark red, Tag the text looked up. No address is
// drawn and appoggio keeps what it held, so the watchdog does not take the failure for a miss.
void markIncomplete(frmMain& form, const QString& typed) {
    writeMarker(form);
    if (ForeColor(form.txtComune) != ColorDarkRed)
        setForeColor(form.txtComune, ColorDarkRed);
    form.txtComune->Tag = typed;
}

// Retrying with new letters helps only while the directory is there, and only a few times.
void retryOrGiveUp(frmMain& form, const QString& typed) {
    markIncomplete(form, typed);
    ++form.lookupFailuresInARow;
    if (form.Db.isOpen() && form.Comuni.isOpen() &&
        form.lookupFailuresInARow <= MaxLookupFailuresInARow) {
        comunone(form);
    } else {
        // The press gives up and rests incomplete. A later lookup of a letter still waiting may
        // capture the marked tax code, which must not set the watchdog regenerating.
        form.watchdogRunsInARow = MaxWatchdogRunsInARow;
    }
}

} // namespace

void txtComune_KeyUp(frmMain& form, int /*KeyCode*/, int /*Shift*/) {
    const QString typed = trimSpaces(form.txtComune->text());
    const Lookup outcome = lookUp(form, typed);
    if (outcome == Lookup::Completed)
        form.lookupFailuresInARow = 0;
    else if (outcome == Lookup::Failed)
        retryOrGiveUp(form, typed);
    // A key released while no generation runs is a press of its own, already at rest.
    if (!form.Timer2->isActive() && form.SendKeys.pending() == 0)
        form.Comuni.endReadTransaction();
}
