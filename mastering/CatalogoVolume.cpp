#include "mastering/CatalogoVolume.h"

#include "common/Percorsi.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>

namespace Master
{

namespace
{

QString testo(const QVariant &v)
{
    return v.toString().trimmed();
}

// A stored path without its surrounding blanks; a line break or another control character at
// either end stays, so that the path is refused as it stands.
QString percorso(const QVariant &v)
{
    QString p = v.toString();
    qsizetype inizio = 0;
    qsizetype fine = p.size();
    while (inizio < fine && p.at(inizio) == QLatin1Char(' '))
        ++inizio;
    while (fine > inizio && p.at(fine - 1) == QLatin1Char(' '))
        --fine;
    p = p.mid(inizio, fine - inizio);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString nome(const QVariant &v)
{
    // No row, or a row without a name: the catalogue names nothing, which reads as DEFAULT.
    const QString n = v.toString().trimmed();
    return n.isEmpty() ? QStringLiteral("DEFAULT") : n;
}

} // namespace

CatalogoVolume::CatalogoVolume(const QString &cartella) : ws_(db::DBEngine::CreateWorkspace())
{
    QString c = cartella.trimmed();
    if (!c.endsWith(QLatin1Char('/')))
        c += QLatin1Char('/');
    db_ = ws_.OpenForeignDatabase(c + QLatin1String(kNomeCatalogo), true);
}

CatalogoVolume::~CatalogoVolume()
{
    try {
        ws_.Close();
    } catch (...) {
        // A destructor throws nothing; the catalogue's file is closed with its workspace.
    }
}

QString IdentitaCatalogo(db::Database &catalogo)
{
    db::Recordset rs =
        catalogo.OpenRecordset(QStringLiteral("SELECT des1 FROM Tid ORDER BY rowid LIMIT 1"),
                               QVariantList{}, db::dbOpenSnapshot);
    if (rs.EOF_())
        db::raise(db::err::NoCurrentRecord);
    return testo(rs.value(0));
}

QList<DocumentoCatalogo> DocumentiCatalogo(db::Database &catalogo)
{
    QList<DocumentoCatalogo> documenti;
    db::Recordset rs = catalogo.OpenRecordset(
        QStringLiteral("SELECT coddocumento, titolo, path FROM Tdocumenti ORDER BY rowid"),
        QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        documenti.append({rs.value(0).toInt(), rs.value(1).toString(), percorso(rs.value(2))});
    return documenti;
}

QList<DocumentoImport> DocumentiImport(db::Database &catalogo)
{
    // One row per document: each name from the first matching row of its table, if any.
    const QString sql = QStringLiteral(
        "SELECT d.coddocumento, "
        "(SELECT n.descrizione FROM Tnomi n WHERE n.cdprop = d.cdprop AND n.tipo = d.tipoprop "
        "ORDER BY n.rowid LIMIT 1), "
        "(SELECT t.shdescrizione FROM TTipodoc t WHERE t.tipodocumento = d.tipodocumento "
        "ORDER BY t.rowid LIMIT 1), "
        "(SELECT a.descrizione FROM Tautori a WHERE a.cdautore = d.cdautore "
        "ORDER BY a.rowid LIMIT 1), "
        "d.path, d.titolo, d.dtdocumento, "
        "(SELECT s.Descrizione FROM TsottoCartella s WHERE s.SCartella = d.sottocartella "
        "AND s.Cartella = d.cdprop AND s.Tipo = d.tipoprop ORDER BY s.rowid LIMIT 1), "
        "d.provenienza "
        "FROM Tdocumenti d ORDER BY d.rowid");
    QList<DocumentoImport> documenti;
    db::Recordset rs = catalogo.OpenRecordset(sql, QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext()) {
        DocumentoImport d;
        d.codice = rs.value(0).toInt();
        d.cartella = nome(rs.value(1));
        d.tipo = nome(rs.value(2));
        d.autore = nome(rs.value(3));
        d.path = percorso(rs.value(4));
        d.titolo = testo(rs.value(5));
        d.data = testo(rs.value(6));
        if (d.data.isEmpty())
            d.data = QStringLiteral("00000000");
        d.sottocartella = nome(rs.value(7));
        d.provenienza = testo(rs.value(8));
        documenti.append(d);
    }
    return documenti;
}

namespace
{

// A stored path is relative to its unit's root and keeps the one separator it begins with ("/"
// here, "\\" from Windows): on the volume it is relative to the volume folder.
QString senzaRadice(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        return path.mid(1);
    return path;
}

} // namespace

bool PercorsoNelVolume(const QString &path)
{
    const QString relativo = senzaRadice(path);
    // A second separator is a network name or a root of its own.
    if (relativo.isEmpty() || relativo.startsWith(QLatin1Char('/')) ||
        relativo.startsWith(QLatin1Char('\\')) || Generiche::CaratteriDiControllo(relativo))
        return false;
    if (relativo.size() >= 2 && relativo.at(1) == QLatin1Char(':'))
        return false; // a drive letter
    const QString pulito =
        QDir::cleanPath(QString(relativo).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return pulito != QLatin1String(".") && pulito != QLatin1String("..") &&
           !pulito.startsWith(QLatin1String("../"));
}

QString PosizioneNelVolume(const QString &cartella, const QString &path)
{
    if (!PercorsoNelVolume(path))
        return QString();
    QString base = cartella.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString posto = base + senzaRadice(path);
    // Where the place leads once its links are followed, as the system will follow them: the
    // deepest part of it that is there (the file, or the folder the file would be in) must lie
    // inside the volume folder, also while the file itself is missing. A link that leads nowhere
    // is not followed on trust.
    const QString volume = QFileInfo(base).canonicalFilePath();
    if (volume.isEmpty()) // no volume folder: nothing there to lead elsewhere
        return QFileInfo(cartella.trimmed()).isSymLink() ? QString() : posto;
    QString parte = posto;
    for (;;) {
        const QFileInfo info(parte);
        if (info.exists()) {
            const QString reale = info.canonicalFilePath();
            const bool dentro = volume == QLatin1String("/") || reale == volume ||
                                reale.startsWith(volume + QLatin1Char('/'));
            return dentro ? posto : QString();
        }
        if (info.isSymLink())
            return QString();
        const QString su = info.path();
        if (su == parte || su.isEmpty())
            return QString();
        parte = su;
    }
}

EsitoTolleranza
ControllaTolleranza(const QList<DocumentoCatalogo> &documenti, const QString &identita,
                    const QString &cartellaDati,
                    const std::function<bool(std::int32_t codice, QString &path)> &pathArchivio,
                    const QString &nonCorrispondente)
{
    EsitoTolleranza e;
    const bool estraneo = cartellaDati != identita;
    e.campione = estraneo ? std::int32_t(qMin<qsizetype>(documenti.size(), INT32_MAX)) : 20;
    e.limite = e.campione > 10 ? e.campione / 10 : 1;
    for (const DocumentoCatalogo &d : documenti) {
        if (e.esaminati >= e.campione || e.diversi > e.limite)
            break;
        ++e.esaminati;
        QString path;
        if (!pathArchivio(d.codice, path))
            ++e.mancanti;
        else if (path != d.path)
            ++e.diversi;
        else
            continue;
        e.righe << nonCorrispondente + QLatin1Char(' ') + d.titolo + QStringLiteral("in ") + d.path;
    }
    return e;
}

} // namespace Master
