// Small shared procedures: texts and paths, picker keys, the lock-retry and password questions,
// the quote check and the compression library's error texts.
#include "common/Percorsi.h"
#include "common/Utilita.h"

#include "common/MainApi.h"
#include "common/VbNumbers.h"
#include "platform/ui/Dialogs.h"

#include <QVariantMap>
#include <QWidget>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Generiche
{

QString TogliNull(const QString &Testo)
{
    const qsizetype nul = Testo.indexOf(QChar(0));
    if (nul < 0)
        return QString(Testo.size(), QLatin1Char(' '));
    return Testo.left(nul);
}

// --- Password question ---

namespace
{
Strada<RispostaPassword()> dialogoPassword{QStringLiteral("Generiche::DialogoPassword")};
} // namespace

Strada<RispostaPassword()> &DialogoPassword()
{
    return dialogoPassword;
}

// Asks until the two entries agree and are not blank, or the user gives up. Password is written
// only on success and keeps its outer blanks, as trimming serves the test alone.
bool ChiediPassword(QString &Password)
{
    for (;;) {
        // The answer passes through the interaction seam; its request carries no password.
        const QVariant answer =
            ui::AskCustom(QStringLiteral("PassWord"), MainApi::Testo(459), QString(), [] {
                const RispostaPassword r = dialogoPassword();
                QVariantMap m;
                m.insert(QStringLiteral("LastCommand"),
                         r.Ok ? QStringLiteral("OK") : QStringLiteral("ANNULLA"));
                m.insert(QStringLiteral("TxtPassword"), r.Password);
                m.insert(QStringLiteral("TxtVerifica"), r.Verifica);
                return QVariant(m);
            });
        const QVariantMap m = answer.toMap();
        if (m.value(QStringLiteral("LastCommand")).toString() != QLatin1String("OK"))
            return false;
        const QString password = m.value(QStringLiteral("TxtPassword")).toString();
        const QString verifica = m.value(QStringLiteral("TxtVerifica")).toString();
        if (password != verifica) {
            ui::MsgBox(MainApi::Testo(458), ui::vbOKOnly);
            continue;
        }
        // A password of nothing but blanks would protect nothing: ask again.
        if (password.trimmed().isEmpty()) {
            ui::MsgBox(MainApi::Testo(397), ui::vbOKOnly);
            continue;
        }
        Password = password;
        return true;
    }
}

// --- Checks and texts ---

bool ControllaVirgolette(const QString &Testo)
{
    if (Testo.trimmed().isEmpty())
        return true;
    // Only the number of quotes counts: a text with one quoted phrase has two and passes, while a
    // phrase left open makes the count odd and is refused with a message.
    if (Testo.count(QLatin1Char('"')) % 2 == 0)
        return true;
    ui::MsgBox(MainApi::Testo(180), ui::vbOKOnly);
    return false;
}

bool ControllaVirgolette(const QWidget *Casella)
{
    return ControllaVirgolette(Casella ? Casella->property("text").toString() : QString());
}

QString Estensione(const QString &NomeFile)
{
    const QString name = NomeFile.trimmed();
    if (name.isEmpty())
        throw std::invalid_argument("Estensione: empty file name");
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension, while
    // "/docs/a.tar.gz" gives "gz".
    if (dot < 0 || dot < slash)
        return QString();
    return name.mid(dot + 1);
}

QString NormalizzaPercorso(const QString &Percorso)
{
    QString p = Percorso;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.trimmed();
}

void DividiPercorso(const QString &Percorso, QString &Nome, QString &Estensione, QString &Cartella,
                    QString &Directory, QString &NomeCompleto)
{
    // Every output comes from this path alone, so a caller that reuses its variables for the
    // next path never keeps a part of the previous one.
    const QString path = Percorso.trimmed();
    const qsizetype b = path.lastIndexOf(QLatin1Char('/')); // -1 when none
    const qsizetype d = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype e = d > b ? d : -1; // a dot in a folder name is no extension's
    // For "/docs/2024/a.pdf" b is 10 and d is 12, so Nome is "a", Estensione "pdf", Cartella
    // "2024" and Directory "/docs/2024/".
    Nome = path.mid(b + 1, (e >= 0 ? e : path.size()) - (b + 1));
    Estensione = e >= 0 ? path.mid(e + 1) : QString();
    Cartella.clear();
    // With the only slash at 0 there is no folder name, and the search would start from -1, which
    // Qt takes as the last character, and could find that same slash again.
    if (b > 0) {
        const qsizetype before = path.lastIndexOf(QLatin1Char('/'), b - 1);
        Cartella = path.mid(before + 1, b - before - 1);
    }
    NomeCompleto =
        (Estensione.trimmed().isEmpty() ? Nome : Nome.trimmed() + QLatin1Char('.') + Estensione)
            .trimmed();
    if (path.isEmpty())
        Directory.clear();
    else
        Directory = b >= 0 ? path.left(b + 1) : QStringLiteral("/");
}

QString PrimaDeiDuePunti(const QString &Testo)
{
    const qsizetype colon = Testo.indexOf(QLatin1Char(':'));
    if (colon < 0)
        throw std::invalid_argument("PrimaDeiDuePunti: no colon");
    return Testo.left(colon);
}

// Cuts the prefix from both texts and makes them relative: with "/mnt/cd", "/mnt/cd/docs/a.txt"
// becomes "docs/a.txt" and its folder "/mnt/cd/docs/" becomes "docs/". Directory is cut by length
// without a comparison, so it must be the folder of the same path.
bool TogliPrefissoUnita(QString &Percorso, QString &Directory, const QString &Prefisso)
{
    if (!Percorso.startsWith(Prefisso))
        return false;
    Percorso = Percorso.mid(Prefisso.size());
    Directory = Directory.mid(Prefisso.size());
    if (Percorso.startsWith(QLatin1Char('/')))
        Percorso.remove(0, 1);
    if (Directory.startsWith(QLatin1Char('/')))
        Directory.remove(0, 1);
    // A file directly under the prefix has no folder left, which is written "/" as DividiPercorso
    // does for a bare file name.
    if (Directory.isEmpty())
        Directory = QStringLiteral("/");
    return true;
}

bool Nega(long long Valore)
{
    // Only vb::True itself answers false: another nonzero number answers true just as 0 does, so
    // the C++ ! operator cannot replace this.
    return Valore != vb::True;
}

bool DividiChiave(const QString &Chiave, QString &Tipo, QString &Nome, std::int32_t &Numero)
{
    if (Chiave.isEmpty())
        return false;
    Tipo = Chiave.left(1);
    const qsizetype p1 = Chiave.indexOf(QLatin1Char(';'), 1);
    if (p1 < 0)
        return false;
    // Starting two past the first semicolon makes the name at least one character long: "D;x;12"
    // gives "D", "x" and 12, while "D;;12" is refused.
    const qsizetype p2 = Chiave.indexOf(QLatin1Char(';'), p1 + 2);
    if (p2 < 0)
        return false;
    try {
        // The fraction is cut off before the conversion, so 12.9 counts as 12. Nome and Numero are
        // assigned after it, so an overflow leaves them untouched, though Tipo has already been
        // set.
        const std::int32_t n = vb::CLng(std::trunc(vb::Val(Chiave.mid(p2 + 1))));
        Nome = Chiave.mid(p1 + 1, p2 - p1 - 1);
        Numero = n;
        return true;
    } catch (const vb::Overflow &) {
        return false;
    }
}

void AggiornaControlli(QWidget *Finestra)
{
    if (!Finestra)
        return;
    for (QWidget *w : Finestra->findChildren<QWidget *>())
        w->update();
}

QString ErroreCompressione(int Codice)
{
    if (Codice == 64)
        return QStringLiteral("Non e' stato indicato szsourcename !");
    // Codes 65 to 70 become "01" to "06", and 72 takes the next number, "07"; 71 falls through to
    // the empty text.
    if (Codice >= 65 && Codice <= 70)
        return MainApi::Testo(257) + QStringLiteral("0%1").arg(Codice - 64);
    if (Codice == 72)
        return MainApi::Testo(257) + QStringLiteral("07");
    return QString();
}

} // namespace Generiche
