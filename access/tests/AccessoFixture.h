// An archive made from the templates with a fixed unit, a network share and a CD unit in the
// test's own folders, and every road out of document access recorded.
#pragma once

#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "database/tests/ArchivioFixture.h"
#include "platform/system/ShareMount.h"
#include "platform/system/Volumes.h"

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
        const QString f = fisso, c = cd;
        velmora::system::setVolumeProvider([f, c] {
            velmora::system::Volume fixed{f,
                                          f,
                                          {},
                                          QStringLiteral(" "),
                                          QStringLiteral("ext4"),
                                          QStringLiteral("/dev/sda1"),
                                          velmora::system::DriveFixed};
            velmora::system::Volume disc{c,
                                         c,
                                         {},
                                         QStringLiteral("DISC1"),
                                         QStringLiteral("iso9660"),
                                         QStringLiteral("/dev/sr0"),
                                         velmora::system::DriveCdRom};
            return QList<velmora::system::Volume>{fixed, disc};
        });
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
                           "provenienza, descrizione) VALUES (?, ?, ' ', ?, 'A', ?)");
        MainDb::DbArchivio.Execute(sql, {int(Fisso), fisso, QStringLiteral(""), "disco"});
        MainDb::DbArchivio.Execute(
            sql, {int(Rete), QStringLiteral("//server/share"), QStringLiteral(""), "rete"});
        MainDb::DbArchivio.Execute(sql, {int(Cd), home + QStringLiteral("/vecchio"),
                                         QStringLiteral("CD"), "disco ottico"});
        registra();
    }

    void TearDown() override
    {
        velmora::system::setVolumeProvider({});
        velmora::system::setShareMounter({});
        velmora::system::setGvfsRoot({});
        Archivio::TearDown();
    }

    // Every road out of the access writes one line.
    void registra()
    {
        ::Accesso::Strade &s = ::Accesso::strade();
        s.Rilocalizza = [this](StatoAccesso &) {
            registro << QStringLiteral("Rilocalizza");
            return EsitoRilocalizzazione::Rinuncia;
        };
        s.SelezionaUnita = [this](QString &unita, const QString &, const QString &, const QString &,
                                  const QString &) {
            registro << QStringLiteral("SelezionaUnita");
            unita = unitaScelta;
            return !unitaScelta.isEmpty();
        };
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
    QStringList registro, montaggi;
    QString unitaScelta;
    int esitoMontaggio = 0;
    int valoreShell = 42;
};

} // namespace accesso_test
