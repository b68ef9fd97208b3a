// Tab 2 of the register window: the printouts, byte for byte, in the text viewer.
#include "protocol/tests/RegistroFixture.h"

#include "common/Folders.h"
#include "printouts/frmBigFoot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace registro_test;

namespace
{

const QString kTrattino(76, QLatin1Char('-'));

class Stampe : public Registro
{
protected:
    QString report() const { return common::temporaryFolder() + QStringLiteral("/stampa.txt"); }
    // The report's lines, and the viewer that shows it.
    QStringList stampa(FrmDatiAggiuntivi *f, int tipo)
    {
        f->SSTab1->setCurrentIndex(2);
        f->OptStampa[tipo]->setChecked(true);
        const int prima = int(ui::Forms::findAll("frmBigFoot").size());
        f->CmdStampa->click();
        const QList<ui::FormBase *> viewer = ui::Forms::findAll("frmBigFoot");
        EXPECT_EQ(viewer.size(), prima + 1);
        if (!viewer.isEmpty()) {
            auto *v = static_cast<frmBigFoot *>(viewer.last());
            EXPECT_EQ(v->File, report());
            EXPECT_EQ(v->Provenienza, "PRAXO");
        }
        QFile file(report());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray dati = file.readAll();
        EXPECT_TRUE(dati.endsWith("\r\n"));
        return QString::fromUtf8(dati.chopped(2)).split(QStringLiteral("\r\n"));
    }
    static QStringList numeri(int da, int a)
    {
        QStringList r;
        for (int i = da; i <= a; ++i)
            r << QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0'));
        return r;
    }
    static QStringList intestazioneNonUsati(const QString &serie)
    {
        return {kTrattino, MainApi::Testo(1039) + serie, kTrattino};
    }
};

TEST_F(Stampe, NumbersNotUsedListTheGapsOfTheSeriesInTheScopeInBlocksOfSixty)
{
    // Scope 1, series A, the window's folder 7: 1, 2, 5 and 7 used in any year; a number of
    // another folder and one of another series do not count.
    int codice = 0;
    for (const auto &[numero, anno, serie, cartella] :
         std::initializer_list<std::tuple<int, int, const char *, const char *>>{
             {1, 2001, "A", "7"},
             {2, 1999, "A", "7"},
             {5, 2001, "A", "7"},
             {7, 2003, "A", "7"},
             {3, 2001, "A", "8"},
             {4, 2001, "B", "7"}}) {
        ++codice;
        documento(codice, QStringLiteral("Doc%1").arg(codice), QString::fromLatin1(cartella));
        protocollo(codice, numero, anno, QString::fromLatin1(serie));
    }
    FrmDatiAggiuntivi *f = apriRegistro({"D1"});
    EXPECT_EQ(stampa(f, 0), (intestazioneNonUsati("A") + numeri(3, 4) + numeri(6, 6)));
    EXPECT_EQ(f->Serie_TB->text(), "A");
    EXPECT_EQ(f->Anno_TB[2]->text(), "2001");

    // Numbering over the archive (scopes 0 and 3): every folder and every series counts,
    // whichever series the box names (the header names it): only 6 is free.
    for (const int ambito : {0, 3})
        for (const char *serie : {"A", "B"}) {
            SCOPED_TRACE(testing::Message() << "scope " << ambito << ", series " << serie);
            ModDatiAgg::TipoNumerazione = ambito;
            f->Serie_TB->setText(QString::fromLatin1(serie));
            EXPECT_EQ(stampa(f, 0),
                      (intestazioneNonUsati(QString::fromLatin1(serie)) + numeri(6, 6)));
        }

    // Scope 1, series B: 130 numbers not used: three headers, 60, 60 and 10 numbers.
    ModDatiAgg::TipoNumerazione = 1;
    esegui("UPDATE Protocolli SET Protocollo = 131 WHERE Serie = 'B'");
    EXPECT_EQ(stampa(f, 0), (intestazioneNonUsati("B") + numeri(1, 60) + intestazioneNonUsati("B") +
                             numeri(61, 120) + intestazioneNonUsati("B") + numeri(121, 130)));
}

TEST_F(Stampe, ProtocolListsOfTheSelectionAndOfARange)
{
    ModDatiAgg::TipoNumerazione = 0;
    documento(157, "LETTERA");
    protocollo(157, 41);
    documento(3, "Fattura");
    protocollo(3, 12, 2000, "B");
    documento(4, "Verbale");
    protocollo(4, 5, 2002);
    FrmDatiAggiuntivi *f = apriRegistro({"D157", "D4"});
    const QStringList intestazione{kTrattino, MainApi::Testo(1040) + "A", kTrattino,
                                   "PROTOCOLLO ANNO  COD Titolo", kTrattino};
    // The selection's protocols, each once, by number.
    EXPECT_EQ(stampa(f, 1), (intestazione + QStringList{"000000005  2002  4 Verbale",
                                                        "000000041  2001  157 LETTERA"}));
    // Without the further information: no title in the header nor in the lines.
    f->ChkInfAggiuntive->setChecked(false);
    QStringList senza = intestazione;
    senza[3] = "PROTOCOLLO ANNO  COD ";
    EXPECT_EQ(stampa(f, 1), (senza + QStringList{"000000005  2002  4 ", "000000041  2001  157 "}));

    // A range: only the bounds that hold text, each on its own column.
    f->ChkInfAggiuntive->setChecked(true);
    f->SSTab1->setCurrentIndex(2);
    for (QLineEdit *b : {f->Anno_TB[2], f->Anno_TB[3]})
        b->clear();
    f->Protocollo_TB[1]->setText("12");
    EXPECT_EQ(stampa(f, 2), (intestazione + QStringList{"000000005  2002  4 Verbale",
                                                        "000000012  2000  3 Fattura"}));
    f->Protocollo_TB[1]->clear();
    f->Protocollo_TB[0]->setText("12");
    EXPECT_EQ(stampa(f, 2), (intestazione + QStringList{"000000012  2000  3 Fattura",
                                                        "000000041  2001  157 LETTERA"}));
    f->Anno_TB[3]->setText("2000");
    EXPECT_EQ(stampa(f, 2), (intestazione + QStringList{"000000012  2000  3 Fattura"}));
    // Scope 1 lists the window's series and folder only.
    ModDatiAgg::TipoNumerazione = 1;
    f->Protocollo_TB[0]->clear();
    f->Anno_TB[3]->clear();
    f->Anno_TB[2]->setText("2001");
    EXPECT_EQ(stampa(f, 2), (intestazione + QStringList{"000000005  2002  4 Verbale",
                                                        "000000041  2001  157 LETTERA"}));
}

TEST_F(Stampe, TheHeaderOfAProtocolListStandsOverItsColumnsInBothLanguages)
{
    documento(157, "LETTERA");
    protocollo(157, 41);
    FrmDatiAggiuntivi *f = apriRegistro({"D157"});
    for (const int lingua : {0, 5000}) {
        SCOPED_TRACE(testing::Message() << "language " << lingua);
        MainApi::BaseLingua = lingua;
        const QStringList righe = stampa(f, 1);
        ASSERT_EQ(righe.size(), 6);
        const QString intestazione = righe[3];
        const QString dati = righe[5];
        ASSERT_EQ(dati, "000000041  2001  157 LETTERA");
        // Four words apart: number, year, code, title.
        const QStringList parole = intestazione.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(parole.size(), 4) << intestazione.toStdString();
        EXPECT_EQ(parole[3], MainApi::Testo(593));
        // The year's word over the year, the code's word ending over the code's last digit, the
        // title's word over the title.
        EXPECT_EQ(intestazione.indexOf(parole[1]), dati.indexOf(QStringLiteral("2001")));
        EXPECT_EQ(intestazione.indexOf(parole[2]) + parole[2].size(),
                  dati.indexOf(QStringLiteral("157")) + 3);
        EXPECT_EQ(intestazione.lastIndexOf(parole[3]), dati.indexOf(QStringLiteral("LETTERA")));
    }
    MainApi::BaseLingua = 0;
}

TEST_F(Stampe, NothingToPrintOrAReportThatCannotBeWrittenLeavesTheOldReportAndShowsNothing)
{
    documento(1, "Uno");
    protocollo(1, 1);
    FrmDatiAggiuntivi *f = apriRegistro({"D1"});
    const QStringList prima = stampa(f, 1);
    QFile vecchio(report());
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    const QByteArray byte = vecchio.readAll();
    vecchio.close();
    const qsizetype viewer = ui::Forms::findAll("frmBigFoot").size();

    // No protocol matches: text 433, the report as it was, no viewer.
    f->OptStampa[2]->setChecked(true);
    f->Anno_TB[2]->setText("2050");
    script().answerMsgBox(ui::vbOK);
    f->CmdStampa->click();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(433));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchio.readAll(), byte);
    vecchio.close();
    EXPECT_EQ(ui::Forms::findAll("frmBigFoot").size(), viewer);

    // The report cannot be written: said so, no viewer.
    ASSERT_TRUE(QFile::remove(report()));
    ASSERT_TRUE(QDir().mkpath(report()));
    f->Anno_TB[2]->clear();
    script().answerMsgBox(ui::vbOK);
    f->CmdStampa->click();
    script().verify();
    EXPECT_TRUE(script().last().text.startsWith(report())) << script().last().text.toStdString();
    EXPECT_EQ(ui::Forms::findAll("frmBigFoot").size(), viewer);
    // The temporary folder is the user's own.
    const QFile::Permissions p = QFile::permissions(common::temporaryFolder());
    EXPECT_TRUE(p.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther));
}

} // namespace
