// Generiche: the path helpers (extensions, Windows paths, splitting a path, shared-folder
// prefixes).
#pragma once

#include <QString>

namespace Generiche
{

// The extension of a file name: the text after the last "." of its last component (after the
// last "/"), empty when it has none. An empty or blank name raises std::invalid_argument.
QString Estensione(const QString &NomeFile);
// A path written on Windows in this system's form: every "\" made "/", trimmed.
QString NormalizzaPercorso(const QString &Percorso);
// Splits a path at its last "/" and the last "." of its last component. Nome: the last component
// without extension; Estensione: the text after that "." (empty when none); Cartella: the
// component before the last "/" (empty when none); NomeCompleto: Nome "." Estensione (Nome alone
// without extension), trimmed; Directory: the path up to and including its last "/", "/" for a
// bare name. Every output is set from this path alone.
void DividiPercorso(const QString &Percorso, QString &Nome, QString &Estensione, QString &Cartella,
                    QString &Directory, QString &NomeCompleto);
// The text before its first ":"; a text without one raises std::invalid_argument.
QString PrimaDeiDuePunti(const QString &Testo);
// Removes `Prefisso` (a shared folder's path within its unit) from the start of `Percorso` and
// as many characters from `Directory`, then one leading "/" of each; an empty Directory becomes
// "/". False, with both unchanged, when Percorso does not begin with the prefix.
bool TogliPrefissoUnita(QString &Percorso, QString &Directory, const QString &Prefisso);
// True when `Percorso` holds a control character (a line break, a tab, NUL ...) or a Unicode
// line or paragraph separator. Such a path would break the one-line records of the exchange
// files and the logs, so no road takes one in (archiving, relocating, importing a volume).
bool CaratteriDiControllo(const QString &Percorso);
// `Percorso` as one line of a log can show it: each control character or separator written as
// its picture (a line feed as U+240A ...), or as "<U+0085>" where it has none.
QString PercorsoVisibile(const QString &Percorso);

} // namespace Generiche
