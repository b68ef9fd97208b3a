// Shared set-up of the main window's tests: the program starts as it does for a user (splash,
// settings, texts, the default archive made from the templates in the test's own data root, the
// explorer), and everything is closed after each test.
#pragma once

#include "access/Generiche.h"
#include "catalogue/Generiche.h"
#include "common/App.h"
#include "common/FinestreAperte.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/CartellaPrivata.h"
#include "database/MainDb.h"
#include "platform/db/Db.h"
#include "platform/registry/Registry.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Constants.h"
#include "platform/ui/Forms.h"
#include "shell/Generiche.h"
#include "shell/MdiMain.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace finestra_principale_test
{

using velmora::test::script;

class ProgrammaAvviato : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Module variables live for the whole test program; each test starts as a fresh program.
        Generiche::DocumentiRecenti.fill(0);
        Generiche::CodDocumentoCorrente = 0;
        Generiche::FinestreAperte.clear();
        Generiche::ContatoreViewer = 0;
        Generiche::ContatoreTesti = 0;
        Generiche::ModoRisultati = 0;
        MainApi::BaseLingua = 0;
        App::HelpFile.clear();
        db::DBEngine::setBusyTimeout(200);
        // No scanner on the test machine unless a test sets up SANE's virtual one.
        senzaScanner_ = !scan::scannerSystemStarted();
        if (senzaScanner_)
            scanner(false);
    }

    // Points the scanner system at a configuration of the test's own: SANE's virtual test
    // scanner with two devices, or no scanner at all. The configuration is read once per
    // process (ctest runs every test in a process of its own).
    void scanner(bool conScanner)
    {
        ASSERT_TRUE(sane_.isValid());
        QFile dll(sane_.filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        if (conScanner)
            dll.write("test\n");
        dll.close();
        QFile conf(sane_.filePath(QStringLiteral("test.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("number_of_devices 2\n");
        conf.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane_.path()));
    }

    void TearDown() override
    {
        ui::Forms::reset();
        MainDb::ChiudiDatabase();
        MainDb::RimuoviCartellaPrivata();
        db::DBEngine::Workspaces(0).Close();
        db::DBEngine::setBusyTimeout(1500);
    }

    // Starts the program: the main window is created and its load runs the start-up.
    MdiMain *avvia()
    {
        main_ = ui::Forms::instance<MdiMain>();
        return main_;
    }

    QAction *voce(const char *nome) const
    {
        QAction *a = main_->Menu(QString::fromLatin1(nome));
        EXPECT_NE(a, nullptr) << nome;
        return a;
    }

    static QString cartellaDati()
    {
        return qEnvironmentVariable("VELMORA_DATA_HOME") + QStringLiteral("/DATABASE");
    }

    static void imposta(const char *sezione, const char *chiave, const QString &valore)
    {
        ASSERT_TRUE(registry::saveSetting(QString::fromLatin1(sezione), QString::fromLatin1(chiave),
                                          valore));
    }

    // Adds a document row to the open archive and gives its code.
    static std::int32_t documento(const QString &titolo)
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT MAX(coddocumento) FROM Tdocumenti"), {}, db::dbOpenSnapshot);
        const std::int32_t codice = rs.value(0).toInt() + 1;
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                           "sottocartella, path, cdunita, cdautore, tipodocumento, titolo, "
                           "dtdocumento, dtcreazione, dtultlettura, pagina, provenienza) VALUES "
                           "(?, '0', 'F', 0, ?, 1, 0, 0, ?, '20240105', '20240105', "
                           "'20240105', 1, 'ESTER')"),
            {codice, QStringLiteral("doc%1.txt").arg(codice), titolo}, db::dbFailOnError);
        return codice;
    }

    // The number of rows a query counts in the open archive.
    static int conta(const QString &sql, const QVariantList &parametri = {})
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }

    MdiMain *main_ = nullptr;
    // True when this test's process has no scanner (the scanner system is configured once per
    // process, so a test run after one that set up a scanner cannot take it away).
    bool senzaScanner_ = false;

private:
    QTemporaryDir sane_;
};

} // namespace finestra_principale_test
