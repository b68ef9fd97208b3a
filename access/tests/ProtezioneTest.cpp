// Protected files: readable copies and restoring for good over every kind of protection, the
// password asked again, copy names, the progress window's Cancel and a failing encryption.
#include "access/tests/AccessoFixture.h"

#include "access/FrmAvvisa.h"
#include "access/FrmIndexTime.h"
#include "access/PassWord.h"
#include "database/CartellaPrivata.h"
#include "platform/crypt/Velmora32.h"
#include "platform/crypt/Velmora32Detail.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

using namespace accesso_test;

namespace
{

// 32 characters repeated 200 times give 6400 bytes, and the repetition leaves compression
// something to gain.
const QByteArray kTesto = QByteArray("Una lettera protetta, ripetuta. ").repeated(200);

QByteArray leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the request for an existing file's password. The box for typing it twice must be hidden,
// and the first one empty, so a wrong attempt is not carried over into the next request.
void rispondiPassword(const QString &password)
{
    script().answerModal(QStringLiteral("PassWord"), [password](ui::FormBase &f) {
        auto &d = static_cast<PassWord &>(f);
        EXPECT_FALSE(d.TxtVerifica->isVisible());
        EXPECT_TRUE(d.TxtPassword->text().isEmpty());
        d.TxtPassword->setText(password);
        d.CmdOk->click();
    });
}

// Makes files in any mix of the two protections. With both, encryption is applied first and
// compression over it, so reading one back has to undo compression before it can decrypt.
class Protezione : public Accesso
{
protected:
    // A stored file protected as asked, with the password "segreta".
    QString protetto(const QString &nome, bool cripta, bool comprimi)
    {
        const QString file = fisso + QLatin1Char('/') + nome;
        scrivi(file, kTesto);
        // The smallest key-stretching limits keep the table quick; Decode reads them from the file.
        if (cripta)
            EXPECT_EQ(
                Velmora32::detail::encodeWithLimits(file, QStringLiteral("segreta"), {}, 1, 8192),
                0);
        if (comprimi)
            EXPECT_EQ(Velmora32::Zip(file, QString()), 0);
        return file;
    }
};

} // namespace

// Crosses four protections with three ways of opening, twelve files from doc1.pdf to doc12.pdf,
// each under its own name so that no pass meets another's result.
TEST_F(Protezione, EveryProtectionGivesTheOriginalBytesAsACopyOrForGood)
{
    enum Modo { Copia, Ripristino, UnitaCd };
    int n = 0;
    for (auto [cripta, comprimi] :
         {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        for (Modo modo : {Copia, Ripristino, UnitaCd}) {
            SCOPED_TRACE(QStringLiteral("cripta %1 comprimi %2 modo %3")
                             .arg(cripta)
                             .arg(comprimi)
                             .arg(int(modo))
                             .toStdString());
            script().clear();
            const QString file = protetto(QStringLiteral("doc%1.pdf").arg(++n), cripta, comprimi);
            const QByteArray memorizzato = leggi(file);
            const bool protettoFile = cripta || comprimi;
            // The notice is expected only where there is a choice to make: a plain file needs
            // none, and one on a CD unit goes straight to a copy. Leaving ChkLettura checked asks
            // for a copy; clearing it restores the stored file for good.
            if (protettoFile && modo != UnitaCd)
                script().answerModal(QStringLiteral("FrmAvvisa"), [modo](ui::FormBase &f) {
                    auto &a = static_cast<FrmAvvisa &>(f);
                    EXPECT_TRUE(a.ChkLettura->isChecked());
                    a.ChkLettura->setChecked(modo == Copia);
                    a.CmdOk->click();
                });
            if (cripta)
                rispondiPassword(QStringLiteral("segreta"));
            // The leading blank must be dropped: for a plain or restored file the path given back
            // equals `file` without it.
            QString percorso = QStringLiteral(" ") + file;
            EXPECT_TRUE(MainApi::PreparaCopiaLettura(percorso, QStringLiteral("ESTER"),
                                                     modo == UnitaCd ? "CD" : "FI",
                                                     QStringLiteral("VISUA")));
            EXPECT_EQ(leggi(percorso), kTesto);
            if (!protettoFile || modo == Ripristino) {
                EXPECT_EQ(percorso, file);
                EXPECT_EQ(Velmora32::IsZipped(file) + Velmora32::IsEncoded(file), 0);
            } else {
                EXPECT_TRUE(QFileInfo(percorso).fileName().startsWith(QLatin1String("$$$$")));
                EXPECT_TRUE(percorso.endsWith(QLatin1String(".pdf")));
                struct stat st;
                ASSERT_EQ(::stat(QFile::encodeName(percorso).constData(), &st), 0);
                // The copy holds readable text, so its owner alone may read and write it. The mask
                // 07777 also catches any special bit that may be set.
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                // Making a copy must leave the stored file protected, byte for byte as it was.
                EXPECT_EQ(leggi(file), memorizzato);
            }
        }
    }
}

TEST_F(Protezione, AWrongPasswordIsAskedAgainAndATakenNameIsSkipped)
{
    const QString file = protetto(QStringLiteral("lettera.txt"), true, false);
    const QString cartella = MainDb::CartellaPrivata();
    // Takes the first copy name beforehand. The copy must move on to $$$$0002.txt and leave this
    // content alone.
    scrivi(cartella + QStringLiteral("/$$$$0001.txt"), "di un altro");
    rispondiPassword(QStringLiteral("sbagliata"));
    // Closes message 397, which comes between the wrong password and the second request, so it is
    // queued between the two.
    script().answerMsgBox(ui::vbOK);
    rispondiPassword(QStringLiteral("segreta"));
    QString percorso = file;
    EXPECT_TRUE(MainApi::PreparaCopiaLettura(percorso, QStringLiteral("PRAXO"),
                                             QStringLiteral("FI"), QStringLiteral("STAMPA")));
    EXPECT_EQ(percorso, cartella + QStringLiteral("/$$$$0002.txt"));
    EXPECT_EQ(leggi(percorso), kTesto);
    EXPECT_EQ(leggi(cartella + QStringLiteral("/$$$$0001.txt")), QByteArray("di un altro"));
    EXPECT_EQ(messaggi(), QStringList({MainApi::Testo(397)}));

    // Cancel in the password dialog: nothing opened, no copy left behind.
    script().cancel();
    // The successful call changed percorso to the copy's path, so it is set back to the stored
    // file.
    percorso = file;
    EXPECT_FALSE(MainApi::PreparaCopiaLettura(percorso, QStringLiteral("PRAXO"),
                                              QStringLiteral("CD"), QStringLiteral("VISUA")));
    // 0003 is the name the next copy would have taken.
    EXPECT_FALSE(QFile::exists(cartella + QStringLiteral("/$$$$0003.txt")));

    // The copies go with the program's private folder at shut-down.
    MainDb::RimuoviCartellaPrivata();
    EXPECT_FALSE(QFile::exists(cartella + QStringLiteral("/$$$$0002.txt")));
}

TEST_F(Protezione, EscapingTheNoticeOpensNothing)
{
    const QString file = protetto(QStringLiteral("chiuso.pdf"), false, true);
    // Escape on the notice is neither a copy nor a restoration: the call fails and the file stays
    // compressed.
    script().cancel();
    QString percorso = file;
    EXPECT_FALSE(MainApi::PreparaCopiaLettura(percorso, QStringLiteral("ESTER"),
                                              QStringLiteral("FI"), QStringLiteral("VISUA")));
    EXPECT_EQ(Velmora32::IsZipped(file), 1);
}

TEST_F(Protezione, CancelDuringEncryptionLeavesTheFileAsItWas)
{
    const QString file = protetto(QStringLiteral("piano.pdf"), false, false);
    // The timer fires once events are next processed, which happens while the progress window is
    // open during encryption. The button is looked up only then, because the window does not exist
    // yet.
    QTimer::singleShot(0, [] {
        if (FrmIndexTime *f = ui::Forms::loadedInstance<FrmIndexTime>())
            f->Command1->click();
    });
    script().answerMsgBox(ui::vbOK);
    bool cripta = true, comprimi = true;
    QString percorso = file;
    EXPECT_EQ(MainApi::ProteggiDocumento(percorso, QStringLiteral("x"), cripta, comprimi), 0);
    // Outcome 2 is the stop asked by the user, and its description follows text 264.
    EXPECT_EQ(messaggi(),
              QStringList({MainApi::Testo(264) + MainApi2::DescrizioneEsitoCodifica(2)}));
    EXPECT_EQ(leggi(file), kTesto);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmIndexTime>(), nullptr);

    // The next operation is not stopped by the earlier Cancel.
    EXPECT_EQ(MainApi::ProteggiDocumento(percorso, QStringLiteral("x"), cripta, comprimi), 3);
}

TEST_F(Protezione, AFailingEncryptionTellsWhyAndDoesNotCompress)
{
    // The file is already encrypted, so encrypting it again is refused with text 316. Compression
    // was asked too, and the checks below show that it was not tried and that the first encryption
    // is still in place.
    const QString file = protetto(QStringLiteral("due.pdf"), true, false);
    script().answerMsgBox(ui::vbOK);
    bool cripta = true, comprimi = true;
    QString percorso = file;
    EXPECT_EQ(MainApi::ProteggiDocumento(percorso, QStringLiteral("x"), cripta, comprimi), 0);
    EXPECT_EQ(messaggi(), QStringList({MainApi::Testo(264) + MainApi::Testo(316)}));
    EXPECT_EQ(Velmora32::IsZipped(file), 0);
    EXPECT_EQ(Velmora32::IsEncoded(file), 1);
}
