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

#include <optional>

namespace {

std::optional<QString> readField(const frmMain& form, std::u16string_view name) {
    auto value = form.Comuni.field(name);
    if (!value)
        return std::nullopt;
    return fromU16(value.value());
}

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

// The lookup proper, on the typed text. Stops where the directory fails, leaving the rest undone.
Lookup lookUp(frmMain& form, const QString& typed) {
    int colour = ColorBlack;
    if (typed.isEmpty()) {
        form.txtComune->Tag.clear();
        return Lookup::Blank;
    }

    if (!form.Comuni.seek(u">=", u16view(typed)))
        return Lookup::Failed;
    bool hit = false;
    bool completed = false;
    if (!form.Comuni.eof() && !form.Comuni.noMatch()) {
        const auto name = readField(form, u"COMU_DESCR");
        if (!name)
            return Lookup::Failed;
        hit = larvanto::beginsWithTyped(u16view(*name), u16view(typed));
        if (hit && form.txtComune->Tag.size() < typed.size() && form.placeLives) {
            const auto codice = readField(form, u"COMU_COD");
            if (!codice)
                return Lookup::Failed;
            hit = bornThere(form, *codice);
        }
        if (hit && form.txtComune->Tag.size() < typed.size()) {
            form.txtComune->setText(*name);
            const int start = int(typed.size());
            form.txtComune->setSelection(start, int(form.txtComune->text().size()) - start);
            const auto provincia = readField(form, u"COMU_PROV");
            if (!provincia)
                return Lookup::Failed;
            form.txtProvincia->setText(*provincia);
            const auto codice = readField(form, u"COMU_COD");
            if (!codice)
                return Lookup::Failed;
            form.txtCodice->setText(*codice);
            // The tax code follows the birthplace just completed.
            writeTaxCode(form);
            completed = true;
        }
    }
    if (completed) {
        form.watchdogRunsInARow = 0;
        form.missRunsInARow = 0;
    }
    // A text that sorts after every name is no birthplace either, nor one that did not exist on
    // the birth date: both count as a miss.
    if (!hit) {
        // A directory in which no pair of letters completes would otherwise regenerate for ever;
        // on the shipped one a hundred misses in a row come once in 10^19 presses.
        if (ForeColor(form.txtComune) == ColorBlack && form.missRunsInARow < MaxMissRunsInARow) {
            ++form.missRunsInARow;
            cmdElabora_Click(form);
        }
        form.txtProvincia->setText(MissMarker);
        form.txtCodice->setText(MissMarker);
        // The marker reaches the tax code, and through it the watchdog.
        writeTaxCode(form);
        form.txtComune->setFocus(Qt::OtherFocusReason);
        colour = ColorDarkRed;
    }

    if (ForeColor(form.txtComune) != colour)
        setForeColor(form.txtComune, colour);
    form.txtComune->Tag = typed;
    residente(form);
    if (!hit)
        return Lookup::Missed;
    return completed ? Lookup::Completed : Lookup::Found;
}

// A lookup that could not finish may have written the name, or the province, of a record it then
// failed to read. The person shows as incomplete, as after a miss: the marker in the province,
// the cadastral code and the tax code, the box dark red, Tag the text looked up. No address is
// drawn and appoggio keeps what it held, so the watchdog does not take the failure for a miss.
void markIncomplete(frmMain& form, const QString& typed) {
    form.txtProvincia->setText(MissMarker);
    form.txtCodice->setText(MissMarker);
    writeTaxCode(form);
    if (ForeColor(form.txtComune) != ColorDarkRed)
        setForeColor(form.txtComune, ColorDarkRed);
    form.txtComune->Tag = typed;
}

} // namespace

void txtComune_KeyUp(frmMain& form, int /*KeyCode*/, int /*Shift*/) {
    const QString typed = trimSpaces(form.txtComune->text());
    const Lookup outcome = lookUp(form, typed);
    if (outcome == Lookup::Completed) {
        form.lookupFailuresInARow = 0;
    } else if (outcome == Lookup::Failed) {
        markIncomplete(form, typed);
        // Retrying with new letters helps only while the directory is there, and only a few times.
        ++form.lookupFailuresInARow;
        if (form.Db.isOpen() && form.Comuni.isOpen() &&
            form.lookupFailuresInARow <= MaxLookupFailuresInARow) {
            comunone(form);
        } else {
            // The press gives up and rests incomplete. A later lookup of a letter still waiting
            // may capture the marked tax code, which must not set the watchdog regenerating.
            form.watchdogRunsInARow = MaxWatchdogRunsInARow;
        }
    }
    // A key released while no generation runs is a press of its own, already at rest.
    if (!form.Timer2->isActive() && form.SendKeys.pending() == 0)
        form.Comuni.endReadTransaction();
}
