// Shared set-up of the archive tests: a real archive made from the program folder's templates in
// the test's own data root, the settings loaded with their defaults, a short lock wait, and
// everything closed after each test.
#pragma once

#include "common/Generiche.h"
#include "common/Impostazioni.h"
#include "common/MainApi.h"
#include "database/CartellaPrivata.h"
#include "database/MainDb.h"
#include "platform/db/Db.h"
#include "platform/ui/Constants.h"
#include "platform/ui/Interaction.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace archivio_test
{

using velmora::test::script;

// A scripted interaction that runs an action when a message box comes, before answering it.
class InterazioneConAzione : public velmora::test::ScriptedInteraction
{
public:
    std::function<void(const ui::MsgBoxRequest &)> prima;
    int messageBox(const ui::MsgBoxRequest &request) override
    {
        if (prima)
            prima(request);
        return ScriptedInteraction::messageBox(request);
    }
};

class Archivio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Generiche::CaricaOpzioni();
        MainApi::BaseLingua = 0;
        db::DBEngine::setBusyTimeout(200);
        home = qEnvironmentVariable("VELMORA_DATA_HOME");
        dati = home + QStringLiteral("/archivio");
        appo = home + QStringLiteral("/appo");
        ASSERT_TRUE(QDir().mkpath(dati));
        ASSERT_TRUE(QDir().mkpath(appo));
        copia("vuoto32.mdb", "velmora32.mdb");
        copia("svuoto.mdb", "Service.mdb");
        copia("Thumb32.mdb", "thumb32.mdb");
        MainDb::CartellaDati = dati;
        MainDb::CartellaAppo = appo;
    }

    void TearDown() override
    {
        MainDb::ChiudiDatabase();
        MainDb::RimuoviCartellaPrivata();
        db::DBEngine::Workspaces(0).Close();
        db::DBEngine::setBusyTimeout(1500);
        MainDb::ImpostaLocalizzatoreFile({});
        Generiche::IndicizzaChiavi = false;
    }

    void copia(const char *modello, const char *nome)
    {
        const QString source = QDir(velmora::test::programDir()).filePath(QLatin1String(modello));
        const QString target = QDir(dati).filePath(QLatin1String(nome));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Opens the archive of the test; a failure ends the test.
    void apri() { ASSERT_TRUE(MainDb::ApriDatabase()); }

public:
    // The first value of a query, Null when it has no row.
    static QVariant valore(db::Database d, const QString &sql, const QVariantList &p = {})
    {
        db::Recordset rs = d.OpenRecordset(sql, p, db::dbOpenSnapshot);
        return rs.EOF_() ? QVariant() : rs.value(0);
    }
    static int conta(const QString &sql, const QVariantList &p = {})
    {
        return valore(MainDb::DbArchivio, sql, p).toInt();
    }
    static int contaAppo(const QString &sql, const QVariantList &p = {})
    {
        return valore(MainDb::DbAppoggio, sql, p).toInt();
    }

protected:
    // Whether the keyword index links `parola` to the document.
    static bool collegata(const QString &parola, std::int32_t documento)
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM Tparole p JOIN Tcollegamenti c ON "
                                    "c.codparola = p.codParola WHERE p.parola = ? AND "
                                    "c.coddocumento = ?"),
                     {parola, documento}) == 1;
    }

    // A storage unit whose root is the data root, registered once.
    std::int32_t unita()
    {
        if (unita_ == 0) {
            QString descr = QStringLiteral("Disco di prova");
            unita_ = MainDb::NuovoVolume(home, QStringLiteral(" "), descr, QStringLiteral("FI"),
                                         QStringLiteral("A"), 0);
        }
        return unita_;
    }

    // A file under the data root, made with some text. Returns its path within the unit.
    QString file(const QString &relativo, const QByteArray &contenuto = "testo")
    {
        const QString pieno = home + QLatin1Char('/') + relativo;
        QDir().mkpath(QFileInfo(pieno).path());
        QFile f(pieno);
        if (f.open(QIODevice::WriteOnly))
            f.write(contenuto);
        return relativo;
    }

    // Archives a file as the intake does: one transaction with the document row and its
    // keywords (comment, title, file name). Returns the new code (0 on failure, rolled back).
    std::int32_t archivia(const QString &relativo, const QString &titolo, const QString &commento,
                          const QString &provenienza = "ESTER", std::int32_t cdunita = -2)
    {
        if (cdunita == -2)
            cdunita = unita();
        const QFileInfo info(relativo);
        MainDb::SpazioLavoro.BeginTrans();
        std::int32_t cdpercorso = cdunita == -1 ? 1 : MainDb::CodicePercorso(info.path() + '/');
        QString nome = info.fileName();
        const std::int32_t cod = MainDb::InserisciDocumento(
            QStringLiteral("0"), QStringLiteral("F"), 0, relativo, 0, 0, titolo, QDate(2024, 3, 5),
            QDate(2024, 6, 7), cdunita, provenienza, cdpercorso, nome);
        bool ok = cod != 0;
        ok = ok && MainDb::IndicizzaTesto(cod, commento, QStringLiteral("C"), false, false);
        ok = ok && MainDb::IndicizzaTesto(cod, titolo, QStringLiteral("T"), false, false);
        ok = ok && MainDb::IndicizzaTesto(cod, QLatin1Char('"') + nome + QLatin1Char('"'),
                                          QStringLiteral("T"), false, false);
        if (!ok) {
            MainDb::SpazioLavoro.Rollback();
            return 0;
        }
        MainDb::SpazioLavoro.CommitTrans();
        return cod;
    }

    QString home, dati, appo;

private:
    std::int32_t unita_ = 0;
};

} // namespace archivio_test
