/*
 * Reads typed digits and dates, and runs a line edit that holds one date in two forms. valore_
 * keeps the masked text: modifica() puts it under the input mask when the focus or a key arrives,
 * and mostra() takes it back from the display and shows the short form when the focus goes.
 * inModifica_ tells which form is in the box, and so whether Testo() reads the display or valore_.
 * Both the short form and the stored form depend on dataDaGiornoMeseAnno, where "00000000" stands
 * for no valid date.
 */
#include "protocol/CaselleRegistro.h"

#include "common/MainApi.h"

#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>

#include <limits>

namespace registro
{

namespace
{
const QString kMaschera = QStringLiteral("00-00-0000;_");
const QString kVuota = QStringLiteral("__-__-____");

// "dd-mmm-yy" of a valid date, else the text as it is.
QString formaMostrata(const QString &testo)
{
    const QString data = dataDaGiornoMeseAnno(testo);
    if (data == QLatin1String("00000000"))
        return testo;
    const QLocale lingua(MainApi::BaseLingua == 0 ? QLocale::Italian : QLocale::English);
    return lingua.toString(QDate::fromString(data, QStringLiteral("yyyyMMdd")),
                           QStringLiteral("dd-MMM-yy"));
}
} // namespace

bool tastoNonNumerico(const QKeyEvent *tasto)
{
    const QString t = tasto->text();
    if (tasto->key() == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint())
        return false;
    // The explicit range refuses digits of other scripts, which QChar::isDigit() would accept.
    return !(t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9');
}

std::int32_t numeroIniziale(const QString &testo)
{
    qint64 n = 0;
    for (const QChar c : testo.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + c.digitValue();
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
        // "2147483648" gives 2147483647.
        if (n > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return std::int32_t(n);
}

QString dataDaGiornoMeseAnno(const QString &testo)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\s*(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (m.hasMatch()) {
        const QDate data(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // QDate rejects days such as 31-02-2024; the limit also refuses years written with a
        // leading zero, such as 0999.
        if (data.isValid() && data.year() >= 1000)
            return data.toString(QStringLiteral("yyyyMMdd"));
    }
    return QStringLiteral("00000000");
}

CasellaData::CasellaData(QWidget *genitore) : QLineEdit(genitore), valore_(kVuota)
{
    mostra();
}

QString CasellaData::Testo() const
{
    return inModifica_ ? displayText() : valore_;
}

void CasellaData::ImpostaTesto(const QString &testo)
{
    valore_ = testo.isEmpty() ? kVuota : testo;
    if (inModifica_) {
        setText(valore_);
        setCursorPosition(0);
    } else
        setText(formaMostrata(valore_));
}

void CasellaData::modifica()
{
    // Every key press comes through here; without this return each one would put valore_ back over
    // what has been typed.
    if (inModifica_)
        return;
    inModifica_ = true;
    setInputMask(kMaschera);
    setText(valore_);
    setCursorPosition(0);
}

void CasellaData::mostra()
{
    // Read before the mask is removed: displayText() still has the "_" of the empty places, which
    // text() would leave out.
    if (inModifica_)
        valore_ = displayText();
    inModifica_ = false;
    setInputMask(QString());
    setText(formaMostrata(valore_));
}

void CasellaData::RiprendiFuocoSelezionata()
{
    // Set before setFocus(), which may deliver the focus-in event at once.
    selezionaAlRientro_ = true;
    setFocus();
    // Already focused (or the window not active): the focus-in that comes later selects.
    if (hasFocus()) {
        selezionaAlRientro_ = false;
        modifica();
        selectAll();
    }
}

void CasellaData::focusInEvent(QFocusEvent *e)
{
    modifica();
    QLineEdit::focusInEvent(e);
    // The masked text is in the box now: selecting it before would be undone by the reset.
    if (selezionaAlRientro_) {
        selezionaAlRientro_ = false;
        selectAll();
    }
}

void CasellaData::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    mostra();
}

void CasellaData::keyPressEvent(QKeyEvent *e)
{
    modifica();
    QLineEdit::keyPressEvent(e);
}

} // namespace registro
