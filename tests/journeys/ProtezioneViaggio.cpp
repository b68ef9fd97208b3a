// Protection: encryption on request switched on in the settings form, a PDF archived with a
// password, then opened: first with a wrong password, then with the right one, as a readable
// copy in the private work folder while the stored file stays encrypted. The document
// information dialog asked to encrypt a document with no password chosen leaves it plain.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmAvvisa.h"
#include "access/FrmGsDocum.h"
#include "access/Generiche.h"
#include "access/PassWord.h"
#include "database/CartellaPrivata.h"
#include "platform/crypt/Velmora32.h"
#include "shell/FrmImpostazioni.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

using namespace viaggi;

namespace
{

class Protezione : public ViaggioExplorer
{
protected:
    // The password dialog answered with `password` (and the same in the check box when it
    // shows), OK.
    void password(const QString &password)
    {
        modale<PassWord>("PassWord", [password](PassWord &d) {
            d.TxtPassword->setText(password);
            if (d.TxtVerifica->isVisible())
                d.TxtVerifica->setText(password);
            d.CmdOk->click();
        });
    }
};

} // namespace

TEST_P(Protezione, AnEncryptedDocumentOpensWithTheRightPasswordOnly)
{
    const QString pdf = percorso(QStringLiteral("riservato/bilancio.pdf"));
    ASSERT_TRUE(creaPdf(pdf, QStringLiteral("Bilancio riservato")));
    QFile originale(pdf);
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    const QByteArray chiaro = originale.readAll();
    originale.close();

    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- Encryption on request, from the settings form's protection tab.
    menu("MnuImpGenerali");
    auto *impostazioni = forma<FrmImpostazioni>();
    ASSERT_NE(impostazioni, nullptr);
    passo("protection tab", [&] {
        impostazioni->TabOpzioni->setCurrentIndex(3);
        impostazioni->ChkCripta[1]->click();
    });
    clicca(impostazioni->CmdOk, QStringLiteral("settings OK"));

    // --- Archived: the question whether to encrypt it, then its password chosen.
    nuovaCartella(QStringLiteral("Riservati"));
    clicNodo(QStringLiteral("Riservati"));
    script().answerMsgBox(ui::vbOK).answerOpen({pdf});
    domandePrimoArchivio(pdf, QStringLiteral("Disco locale"));
    script().answerMsgBox(ui::vbYes).showCustom(QStringLiteral("PassWord"));
    password(QStringLiteral("segreto"));
    premi("NUOVO");
    script().verify();
    dettagli();
    ASSERT_NE(documento(QStringLiteral("bilancio")), nullptr);
    EXPECT_NE(Velmora32::IsEncoded(pdf), 0) << "the stored file is encrypted in place";

    // --- Opened by a double click: the notice (a readable copy), a wrong password, its
    // message, the right password; Vistoro shows the copy under the document's own name.
    modale<FrmAvvisa>("FrmAvvisa", [](FrmAvvisa &a) {
        if (!a.ChkLettura->isChecked())
            a.ChkLettura->click();
        a.CmdOk->click();
    });
    password(QStringLiteral("sbagliata"));
    script().answerMsgBox(ui::vbOK);
    password(QStringLiteral("segreto"));
    QTreeWidgetItem *v = documento(QStringLiteral("bilancio"));
    doppioClic(explorer_->ListView1->viewport(), punto(explorer_->ListView1, v),
               QStringLiteral("double click on bilancio"));
    script().verify();
    bool sbagliata = false;
    for (const velmora::test::ShownDialog &d : script().shown())
        sbagliata = sbagliata || d.text == testo(397);
    EXPECT_TRUE(sbagliata) << "the wrong password is said to be wrong";

    QString mostrato;
    EXPECT_TRUE(aspetta([&] {
        return Generiche::NumVisoriDocumento >= 1 &&
               Generiche::VisoriDocumento[Generiche::NumVisoriDocumento]->getFileName(mostrato) &&
               !mostrato.isEmpty();
    }));
    EXPECT_EQ(QDir::cleanPath(mostrato), QDir::cleanPath(pdf)) << "the viewer's window names "
                                                                  "the document, not its copy";
    const QFileInfoList copie =
        QDir(MainDb::CartellaPrivata()).entryInfoList({QStringLiteral("$$$$0*")}, QDir::Files);
    ASSERT_EQ(copie.size(), 1);
    QFile copia(copie.first().filePath());
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), chiaro) << "the copy reads as the original";
    EXPECT_NE(Velmora32::IsEncoded(pdf), 0) << "the stored file stays encrypted";
}

INSTANTIATE_TEST_SUITE_P(Lingue, Protezione, lingueEMotori(), nomeLingua);

namespace
{

class ProtezioneSenzaPassword : public Protezione
{
};

} // namespace

TEST_P(ProtezioneSenzaPassword, TheInformationDialogWithNoPasswordSaysOnceTheDocumentStaysPlain)
{
    const QString lettera = percorso(QStringLiteral("lettere/lettera.txt"));
    ASSERT_TRUE(creaTesto(lettera, "Una lettera da proteggere\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Lettere"));
    archivia(QStringLiteral("Lettere"), {lettera}, QStringLiteral("Disco locale"));
    dettagli();
    clicDocumento(QStringLiteral("lettera"));

    // The explorer's Information button: the encryption box ticked, OK; Yes to encrypting; the
    // password dialog left empty, OK; the one message that the document is not encrypted.
    const qsizetype prima = script().shown().size();
    modale<FrmGsDocum>("FrmGsDocum", [](FrmGsDocum &d) {
        d.ChkCriptato->click();
        d.CmdOk->click();
    });
    script().answerMsgBox(ui::vbYes).showCustom(QStringLiteral("PassWord"));
    password(QString());
    script().answerMsgBox(ui::vbOK);
    premi("INFO");
    script().verify();
    QStringList messaggi;
    for (qsizetype i = prima; i < script().shown().size(); ++i)
        if (script().shown().at(i).kind == velmora::test::DialogKind::MsgBox)
            messaggi << script().shown().at(i).text;
    EXPECT_EQ(messaggi, (QStringList{testo(677), testo(332)}));
    EXPECT_EQ(Velmora32::IsEncoded(lettera), 0) << "the file stays as it was";
}

INSTANTIATE_TEST_SUITE_P(Lingue, ProtezioneSenzaPassword, lingueInCartella(), nomeLingua);
