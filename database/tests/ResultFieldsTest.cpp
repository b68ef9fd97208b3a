// The result-field model on an archive made from the templates: every field's expression and join
// run, no document is dropped, and each field sorts by its stored value.
#include "database/tests/ArchivioSuServer.h"

#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "platform/registry/Registry.h"

#include <QStringList>

namespace
{

// An archive made from the templates, opened through the program's own opening, with a few rows
// of the tables the result fields read.
class ResultFields : public archivio_test::ArchivioSuMotore
{
protected:
    void SetUp() override
    {
        registry::writeString(registry::Root::CurrentUser,
                              QStringLiteral("Control Panel\\International"),
                              QStringLiteral("sShortDate"), QStringLiteral("dd/MM/yyyy"));
        ArchivioSuMotore::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        apri();
        const char *const rows[] = {
            "INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('7','F','Lettere')",
            "INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('7','M','Manuale')",
            "INSERT INTO TSottoCartella (tipo, cartella, descrizione, scartella) "
            "VALUES ('F','7','Clienti',3)",
            "INSERT INTO TAutori (cdautore, descrizione) VALUES (2,'Rossi')",
            "INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, shdescrizione) "
            "VALUES ('Fattura',4,'','FAT')",
            "INSERT INTO Tdevice (cdunita, unita, label, descrizione, tipo, provenienza) "
            "VALUES (1,'/','x','Disco','3','F')",
            // A filed document, and a linked copy without subfolder, type, author or unit.
            "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, cdunita, "
            "titolo, cdautore, tipodocumento, dtdocumento, dtcreazione, dtultlettura, pagina) "
            "VALUES (1,'7','F',3,1,'Offerta',2,4,'20240105','20240106','20240107',3)",
            "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, cdunita, "
            "titolo, cdautore, tipodocumento, dtdocumento, dtcreazione, dtultlettura, pagina) "
            "VALUES (2,'7','F',0,-1,'Copia',0,0,'20231230','20231230','00000000',1)",
            "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, cdunita, "
            "titolo, cdautore, tipodocumento, dtdocumento, dtcreazione, dtultlettura, pagina) "
            "VALUES (3,'7','M',0,1,'Manuale',2,4,'20240105','20240105','00000000',1)",
            "INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) VALUES (5,2024,1,'A')",
            "INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
            "VALUES (12,2024,2,' ')",
            "INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
            "VALUES (100,2023,3,'B')",
        };
        for (const char *sql : rows)
            MainDb::DbArchivio.Execute(QString::fromLatin1(sql), db::dbFailOnError);
    }

    // The query a result window builds from chosen fields, ordered by one of them, run through
    // the database layer on the work database, which reaches the archive's tables.
    QList<QStringList> rows(const QList<int> &fields, int orderBy)
    {
        QString select = QStringLiteral("SELECT Tdocumenti.coddocumento");
        QString from = QStringLiteral(" FROM Tdocumenti");
        for (int i : fields) {
            if (!MainDb::CampiSelect[i].trimmed().isEmpty())
                select += QLatin1Char(',') + MainDb::CampiSelect[i];
            from += MainDb::CampiJoin[i];
        }
        const QString sql = select + from + QStringLiteral(" ORDER BY ") +
                            MainDb::CampiOrdinamento[orderBy] +
                            QStringLiteral(", Tdocumenti.coddocumento");
        QList<QStringList> result;
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext()) {
            QStringList row;
            const db::FieldCollection campi = rs.Fields();
            for (int c = 0; c < campi.Count(); ++c)
                row << (campi[c].Value().isNull() ? QString() : campi[c].Value().toString());
            result << row;
        }
        return result;
    }
};

ARCHIVIO_SU_ENTRAMBI(ResultFields);

} // namespace

TEST_P(ResultFields, FourteenFieldsThenAnEmptyOne)
{
    // The captions were read in the language the loader found (English on a first start).
    MainApi::BaseLingua = 5000;
    const int captions[] = {0, 199, 569, 647, 183, 593, 649, 224, 228, 210, 645, 648, 244, 0, 773};
    for (int i = 1; i <= 14; ++i) {
        EXPECT_EQ(MainDb::CampiTitolo[i],
                  i == 13 ? QStringLiteral("Hits") : MainApi::Testo(captions[i]))
            << i;
        EXPECT_FALSE(MainDb::CampiDataField[i].isEmpty()) << i;
        EXPECT_FALSE(MainDb::CampiOrdinamento[i].isEmpty()) << i;
        EXPECT_GT(MainDb::CampiLarghezza[i], 0) << i;
    }
    EXPECT_TRUE(MainDb::CampiTitolo[15].isEmpty());
    EXPECT_TRUE(MainDb::CampiSelect[15].isEmpty());
    EXPECT_TRUE(MainDb::CampiDataField[15].isEmpty());
    EXPECT_TRUE(MainDb::CampiOrdinamento[15].isEmpty());
    EXPECT_TRUE(MainDb::CampiJoin[15].isEmpty());
    EXPECT_EQ(MainDb::CampiLarghezza[15], 0);
    EXPECT_TRUE(MainDb::CampiSelect[9].isEmpty());
    EXPECT_EQ(MainDb::CampiSelect[6],
              QStringLiteral("substr(DtDocumento,7,2) || '/' || substr(DtDocumento,5,2) || '/' || "
                             "substr(DtDocumento,1,4) AS [Mdtdocumento]"));
}

TEST_P(ResultFields, EveryFieldRunsAndNoDocumentIsDroppedByAJoin)
{
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
    const auto result = rows(all, 9);
    ASSERT_EQ(result.size(), 3);
    // coddocumento, folder, subfolder, type, author, title, three dates, year, pages, unit,
    // protocol
    EXPECT_EQ(result[0], (QStringList{"1", "Lettere", "Clienti", "FAT", "Rossi", "Offerta",
                                      "05/01/2024", "06/01/2024", "07/01/2024", "2024", "3",
                                      "Disco", "2024-00000000005/A"}));
    EXPECT_EQ(result[1][0], QStringLiteral("2"));
    EXPECT_EQ(result[1][2], QString());                 // no subfolder
    EXPECT_EQ(result[1][3], QStringLiteral("DEFAULT")); // type 0 is the archive's own DEFAULT
    EXPECT_EQ(result[1][11], QString());                // a linked copy has no unit
    // The folder is told apart by its kind.
    EXPECT_EQ(result[2][1], QStringLiteral("Manuale"));
}

TEST_P(ResultFields, DatesSortByTheirStoredValueAndProtocolsByYearSeriesAndNumber)
{
    // Shown as 30/12/2023 and 05/01/2024: the stored order puts 2023 first.
    auto byDate = rows({6}, 6);
    ASSERT_EQ(byDate.size(), 3);
    EXPECT_EQ(byDate[0][0], QStringLiteral("2"));
    auto byProtocol = rows({14}, 14);
    ASSERT_EQ(byProtocol.size(), 3);
    EXPECT_EQ(byProtocol[0][0], QStringLiteral("3")); // 2023 B 100
    EXPECT_EQ(byProtocol[1][0], QStringLiteral("2")); // 2024, no series, 12
    EXPECT_EQ(byProtocol[2][0], QStringLiteral("1")); // 2024 A 5
}

TEST_P(ResultFields, DateColumnsFollowTheRegionalOrder)
{
    registry::writeString(registry::Root::CurrentUser,
                          QStringLiteral("Control Panel\\International"),
                          QStringLiteral("sShortDate"), QStringLiteral("yyyy-MM-dd"));
    Generiche::CaricaOpzioni();
    EXPECT_EQ(MainDb::CampiSelect[7],
              QStringLiteral("substr(DtCreazione,1,4) || '/' || substr(DtCreazione,5,2) || '/' || "
                             "substr(DtCreazione,7,2) AS [Mdtcreazione]"));
    const auto result = rows({7}, 9);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(result[0][1], QStringLiteral("2024/01/06"));
}
