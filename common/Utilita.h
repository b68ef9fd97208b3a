// Generiche: small shared procedures: texts, picker keys, the password question, the quote
// check, repainting a window's controls and the compression library's error texts.
#pragma once

#include "common/Strada.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace Generiche
{

// The text before its first NUL; a text without NUL gives as many blanks as it has characters.
QString TogliNull(const QString &Testo);
// The password dialog of document protection as the access subsystem shows it: whether OK was
// chosen and the two boxes' texts.
struct RispostaPassword {
    bool Ok = false;
    QString Password;
    QString Verifica;
};
// The roads out of the common layer (common/Strada.h), installed by the shell: the access
// subsystem's password dialog.
struct Strade {
    Strada<RispostaPassword()> DialogoPassword{QStringLiteral("Generiche::DialogoPassword")};
};
Strade &strade();
// Asks for a new password and its confirmation. Two different entries are refused (text 458) and
// asked again; Cancel, and two boxes left empty or holding blanks alone (no password chosen),
// give false and leave `Password` unchanged. The password goes nowhere but into `Password`.
bool ChiediPassword(QString &Password);
// True when the text is blank or holds an even number of double quotes; otherwise message 180
// and false. The second form reads the control's "text" property.
bool ControllaVirgolette(const QString &Testo);
bool ControllaVirgolette(const QWidget *Casella);
// False for the true flag -1, true for every other value.
bool Nega(long long Valore);
// Splits a picker key "<kind character><text>;<name>;<number>": Tipo the first character, Nome
// the text between the first ";" (searched from the second character on) and the next one (at
// least one character between), Numero the number after it. False, with Nome and Numero
// unchanged, when either ";" is missing or the number does not fit 32 bits.
bool DividiChiave(const QString &Chiave, QString &Tipo, QString &Nome, std::int32_t &Numero);
// Asks every child control of the window to repaint.
void AggiornaControlli(QWidget *Finestra);
// The text of a result code of the compression library (empty for success and unknown codes).
QString ErroreCompressione(int Codice);

} // namespace Generiche
