// An archive made from the templates with a fixed unit, a network share and a CD unit in the
// test's own folders, and every road out of document access recorded.
#pragma once

#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "database/tests/ArchivioFixture.h"
#include "platform/system/ShareMount.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Forms.h"

#include <QAbstractButton>
#include <QDate>

namespace accesso_test
{

using velmora::test::script;

class Accesso : public archivio_test::Archivio
{
protected:
    enum Unita { Fisso = 1, Rete = 2, Cd = 3 };

    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        fisso = home + QStringLiteral("/fisso");
        cd = home + QStringLiteral("/cd");
        gvfs = home + QStringLiteral("/gvfs");
        for (const QString &d : {fisso, cd, gvfs})
            QDir().mkpath(d);
        volumi = {volume(fisso, QStringLiteral(" "), velmora::system::DriveFixed),
                  volume(cd, QStringLiteral("DISC1"), velmora::system::DriveCdRom)};
        velmora::system::setVolumeProvider([this] { return volumi; });
        velmora::system::setGvfsRoot(gvfs);
        velmora::system::setShareMounter([this](const QString &host, const QString &share) {
            montaggi << host + QLatin1Char('/') + share;
            // The share's files wait in a folder of their own until the share is mounted.
            if (esitoMontaggio == 0 &&
                !QDir().rename(gvfs + QStringLiteral("/.share"), cartellaCondivisione()))
                QDir().mkpath(cartellaCondivisione());
            return esitoMontaggio;
        });
        const QString sql =
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, "
                           "provenienza, descrizione) VALUES (?, ?, '', ?, 'A', ?)");
        MainDb::DbArchivio.Execute(sql, {int(Fisso), fisso, QStringLiteral(""), "disco"});
        MainDb::DbArchivio.Execute(
            sql, {int(Rete), QStringLiteral("//server/share"), QStringLiteral(""), "rete"});
        MainDb::DbArchivio.Execute(sql, {int(Cd), home + QStringLiteral("/vecchio"),
                                         QStringLiteral("CD"), "disco ottico"});
        // Units registered later take codes after these.
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM tprogressivi WHERE tipo = 'V'"));
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO tprogressivi (tipo, progressivo) VALUES ('V', 10)"));
        registra();
    }

    void TearDown() override
    {
        velmora::system::setVolumeProvider({});
        velmora::system::setShareMounter({});
        velmora::system::setGvfsRoot({});
        Archivio::TearDown();
    }

    // A volume mounted on `cartella` (made when missing); a network one serves `remoto`.
    static velmora::system::Volume volume(const QString &cartella, const QString &etichetta,
                                          int tipo, const QString &remoto = QString())
    {
        QDir().mkpath(cartella);
        const bool rete = tipo == velmora::system::DriveRemote;
        return velmora::system::Volume{cartella,
                                       rete ? remoto : cartella,
                                       {},
                                       etichetta,
                                       rete ? QStringLiteral("cifs")
                                       : tipo == velmora::system::DriveCdRom
                                           ? QStringLiteral("iso9660")
                                           : QStringLiteral("ext4"),
                                       rete ? remoto : QStringLiteral("/dev/sdz1"),
                                       tipo};
    }

    // Every road out of the access writes one line, but for the access's own dialogs: the volume
    // dialog and the relocation, which the tests drive by their controls.
    void registra()
    {
        ::Accesso::Strade &s = ::Accesso::strade();
        s.SelezionaUnita = &Generiche::SelezionaUnita;
        s.Rilocalizza = &Generiche::RilocalizzaDocumento;
        s.Anteprima = [this](const QString &p, const QString &t) {
            registro << QStringLiteral("Anteprima ") + p + QLatin1Char('|') + t;
        };
        s.NumeroPagine = [](const QString &) { return 3; };
        s.ApriImmagine = [this](const QString &t, const QString &f, int n, int p) {
            registro << QStringLiteral("ApriImmagine %1|%2|%3|%4").arg(t, f).arg(n).arg(p);
        };
        s.ApriTestoStampa = [this](const QString &f, const QString &pr, const QString &) {
            registro << QStringLiteral("ApriTestoStampa ") + f + QLatin1Char('|') + pr;
        };
        s.StampaFileTesto = [this](const QString &p, const QString &, const QString &) {
            registro << QStringLiteral("StampaFileTesto ") + p;
        };
        s.ShellExecute = [this](const QString &p, const QString &v) {
            registro << QStringLiteral("ShellExecute ") + v + QLatin1Char(' ') + p;
            return valoreShell;
        };
        s.Avvia = [this](const QString &programma, const QStringList &argomenti) {
            registro << QStringLiteral("Avvia ") + programma + QLatin1Char('|') +
                            argomenti.join(QLatin1Char('|'));
            return true;
        };
        s.ScegliAutore = [this](const QString &t) {
            registro << QStringLiteral("ScegliAutore ") + t;
        };
        s.ScegliTipoDocumento = [this](const QString &t) {
            registro << QStringLiteral("ScegliTipoDocumento ") + t;
        };
        s.MostraCollegati = [this](std::int32_t c, const QString &l) {
            registro << QStringLiteral("MostraCollegati %1 ").arg(c) + l;
        };
        // No viewer program to start: viewing ends in its failure road unless a test gives one.
        const QString senzaVisore = home + QStringLiteral("/senza-visore");
        s.CartellaVisore = [senzaVisore] { return senzaVisore; };
    }

    // Where a file of the share is put before the share is mounted.
    QString sullaRete(const QString &path) const
    {
        return gvfs + QStringLiteral("/.share/") + path;
    }

    QString cartellaCondivisione() const
    {
        return gvfs + QStringLiteral("/smb-share:server=server,share=share");
    }

    // A document row of unit `unita` for `path` inside it; the file is made when `crea`.
    void documento(std::int32_t codice, int unita, const QString &path,
                   const QString &provenienza = QStringLiteral("ESTER"), bool crea = true,
                   const QString &titolo = QStringLiteral("Titolo"))
    {
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdunita, path, provenienza, "
                           "titolo, dtultlettura) VALUES (?, ?, ?, ?, ?, '00000000')"),
            {codice, unita, path, provenienza, titolo});
        if (crea && unita == Fisso)
            scrivi(fisso + QLatin1Char('/') + path, "contenuto");
    }

    void collega(std::int32_t padre, std::int32_t figlio)
    {
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)"), {padre, figlio});
    }

    static void scrivi(const QString &file, const QByteArray &dati)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
    }

    static QString letturaDi(std::int32_t codice)
    {
        return valore(MainDb::DbArchivio,
                      QStringLiteral("SELECT dtultlettura FROM Tdocumenti WHERE coddocumento = ?"),
                      {codice})
            .toString();
    }
    static QString oggi() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // A modal window answered by pressing one of its buttons.
    static void premi(const char *finestra, const char *pulsante)
    {
        const QString nome = QString::fromLatin1(pulsante);
        script().answerModal(QString::fromLatin1(finestra), [nome](ui::FormBase &f) {
            QAbstractButton *b = f.control<QAbstractButton>(nome);
            ASSERT_NE(b, nullptr) << nome.toStdString();
            b->click();
        });
    }

    // How many times a modal window was shown since the test began.
    static int mostrate(const char *finestra)
    {
        int n = 0;
        for (const auto &d : script().shown())
            n += d.kind == velmora::test::DialogKind::Modal && d.name == QLatin1String(finestra);
        return n;
    }

    // The texts of the message boxes shown since the test began.
    static QStringList messaggi()
    {
        QStringList t;
        for (const auto &d : script().shown())
            if (d.kind == velmora::test::DialogKind::MsgBox)
                t << d.text;
        return t;
    }

    QString fisso, cd, gvfs;
    QList<velmora::system::Volume> volumi; // the workstation's volumes
    QStringList registro, montaggi;
    int esitoMontaggio = 0;
    int valoreShell = 42;
};

} // namespace accesso_test
