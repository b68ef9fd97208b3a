// The boxes of the register's windows: number boxes that take digits only, the day-month-year
// date box, and the readings of their texts.
#pragma once

#include <QLineEdit>
#include <QString>

#include <cstdint>

class QKeyEvent;

namespace registro
{

// True when a typed key must be discarded by a box that takes digits and backspace only; keys
// that type nothing (Tab, Enter, the arrows) pass.
bool tastoNonNumerico(const QKeyEvent *tasto);

// The leading digits of a text as a number (blanks before them skipped); none reads as 0, and a
// number too large for 32 bits reads as the largest one.
std::int32_t numeroIniziale(const QString &testo);

// The stored form yyyymmdd of a date typed day, month, year ("05-03-2024"), whatever the
// regional order; "00000000" when the text holds no valid date with a four-digit year.
QString dataDaGiornoMeseAnno(const QString &testo);

// A date box: the mask "##-##-####" with "_" for an empty place while it has the focus; without
// the focus a valid date shows as "dd-mmm-yy" with the month's short name in the program's
// language. Testo() is always the masked form, "__-__-____" when empty.
class CasellaData : public QLineEdit
{
    Q_OBJECT
public:
    explicit CasellaData(QWidget *genitore = nullptr);

    QString Testo() const;
    void ImpostaTesto(const QString &testo);
    // The stored form of the date shown (dataDaGiornoMeseAnno).
    QString DataAAAAMMGG() const { return dataDaGiornoMeseAnno(Testo()); }
    // Takes the focus back with the whole text selected, so that what is typed next replaces
    // it (after a date refused and reset).
    void RiprendiFuocoSelezionata();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // A key typed while the box shows its date's display form edits the masked form.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void modifica();
    void mostra();
    QString valore_;
    bool inModifica_ = false;
    bool selezionaAlRientro_ = false;
};

} // namespace registro
