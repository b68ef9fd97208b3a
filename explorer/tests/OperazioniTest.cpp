// The explorer's operations on documents, driven by their services on an archive the tests fill:
// batch archiving over two volumes, the web-capture log, links, moves, deleting, copying and
// full-text indexing of a selection.
#include "database/tests/ArchivioFixture.h"

#include "access/MainApi.h"
#include "explorer/Archiviazione.h"
#include "explorer/Cancellazione.h"
#include "explorer/IndiceSelezione.h"
#include "explorer/MiniatureInAnticipo.h"
#include "explorer/Postit.h"
#include "explorer/Sorgenti.h"
#include "explorer/Spostamento.h"
#include "explorer/Trascinamento.h"
#include "intake/Strade.h"
#include "intake/TransazioneIntake.h"
#include "platform/image/ImageControl.h"
#include "platform/image/Reduced.h"
#include "platform/system/Volumes.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/FrmNumerazione.h"
#include "protocol/ModDatiAgg.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace archivio_test;
using namespace explorer;

namespace
{

class Operazioni : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // Two volumes of the workstation, each a folder of the test's data root.
        volumi =
            velmora::test::fixedVolumes(home, {QStringLiteral("VOLA"), QStringLiteral("VOLB")});
        const auto v = volumi;
        velmora::system::setVolumeProvider([v] { return v; });
        apri();
        // Archiving stores thumbnails in the explorer's own store, as the program's road does.
        intake::strade().SalvaThumbnail = &Postit::SalvaThumbnail;
        ModDatiAgg::TipoNumerazione = 3;
        // Two folders with a subfolder each.
        MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) "
                                                  "VALUES ('7', 'F', 'Fatture'), ('8', 'F', "
                                                  "'Lettere')"));
        MainDb::DbArchivio.Execute(QStringLiteral(
            "INSERT INTO TSottoCartella (tipo, cartella, descrizione, scartella) VALUES ('F', "
            "'7', 'Marzo', 12), ('F', '8', 'Aprile', 13)"));
        // The user is an author, and volume A a registered unit (volume B is not yet).
        MainDb::SpazioLavoro.BeginTrans();
        ASSERT_GT(MainDb::NuovoAutore(NomeUtente()), 0);
        QString descrizione = QStringLiteral("Disco A");
        ASSERT_GT(MainDb::NuovoVolume(volumi[0].unit, QStringLiteral("VOLA"), descrizione,
                                      QStringLiteral("FI"), QStringLiteral("A"), 0),
                  0);
        MainDb::SpazioLavoro.CommitTrans();
    }
    void TearDown() override
    {
        velmora::system::setVolumeProvider({});
        ModDatiAgg::TipoNumerazione = 3;
        MainDb::IndiceFullTextAssente = false;
        Archivio::TearDown();
    }

    static Destinazione fatture() { return DestinazioneDaChiavi("CF7", "Fatture"); }
    static Destinazione marzo() { return DestinazioneDaChiavi("S12", "Marzo", "CF7", "Fatture"); }
    static Destinazione lettere() { return DestinazioneDaChiavi("CF8", "Lettere"); }

    QString pieno(const QString &relativo) { return home + QLatin1Char('/') + relativo; }

    // Archives files (relative to the data root) into `d`; new units get a description.
    EsitoLotto lotto(const QStringList &relativi, const Destinazione &d)
    {
        QStringList files;
        for (const QString &r : relativi)
            files << pieno(r);
        return InserimentoDoc(files, d);
    }

    static QVariant campo(const QString &sql, const QVariantList &p = {})
    {
        return valore(MainDb::DbArchivio, sql, p);
    }

    QList<velmora::system::Volume> volumi;
};

TEST_F(Operazioni, UnLottoSuDueVolumiTieneIlVolumeDiOgniFile)
{
    file("VOLA/doc/uno.txt");
    file("VOLA/due.txt");
    file("VOLB/lettere/tre.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pieno("VOLA/tubo.txt")).constData(), 0600), 0);
    // A description for the new unit B, then the offer of the messages (the pipe, the missing
    // file).
    script().answerInput("Disco B").answerMsgBox(ui::vbNo);
    const EsitoLotto e = lotto({"VOLA/doc/uno.txt", "VOLA/tubo.txt", "VOLA/due.txt",
                                "VOLA/manca.txt", "VOLB/lettere/tre.txt"},
                               marzo());
    script().verify();
    EXPECT_EQ(e.archiviati, 3);
    EXPECT_EQ(e.messaggi, 2);
    ASSERT_EQ(e.codici.size(), 5);
    EXPECT_EQ(e.codici[1], 0);
    EXPECT_EQ(e.codici[3], 0);

    // Each document on its own unit, its path inside that unit.
    struct Atteso {
        int indice;
        const char *unita;
        const char *path;
        const char *cartella;
        const char *nome;
    } attesi[] = {{0, "VOLA", "doc/uno.txt", "doc/", "uno.txt"},
                  {2, "VOLA", "due.txt", "/", "due.txt"},
                  {4, "VOLB", "lettere/tre.txt", "lettere/", "tre.txt"}};
    for (const Atteso &a : attesi) {
        const std::int32_t cod = e.codici[a.indice];
        SCOPED_TRACE(a.path);
        EXPECT_EQ(campo("SELECT d.label FROM Tdocumenti t JOIN Tdevice d ON d.cdunita = t.cdunita "
                        "WHERE t.coddocumento = ?",
                        {cod})
                      .toString()
                      .trimmed(),
                  QLatin1String(a.unita));
        EXPECT_EQ(campo("SELECT path FROM Tdocumenti WHERE coddocumento = ?", {cod}).toString(),
                  QLatin1String(a.path));
        EXPECT_EQ(campo("SELECT p.percorso FROM TPathDocumenti t JOIN Tpercorsi p ON "
                        "p.cdpercorso = t.cdpercorso WHERE t.coddocumento = ?",
                        {cod})
                      .toString()
                      .trimmed(),
                  QLatin1String(a.cartella));
        EXPECT_EQ(
            campo("SELECT nomefile FROM TPathDocumenti WHERE coddocumento = ?", {cod}).toString(),
            QLatin1String(a.nome));
        EXPECT_EQ(campo("SELECT cdprop FROM Tdocumenti WHERE coddocumento = ?", {cod})
                      .toString()
                      .trimmed(),
                  QStringLiteral("7"));
        EXPECT_EQ(
            campo("SELECT sottocartella FROM Tdocumenti WHERE coddocumento = ?", {cod}).toInt(),
            12);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice"), 2);

    // The message file is private to the user and names the pipe and the missing file.
    QFile log(e.fileMessaggi);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString righe = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(righe.contains(pieno("VOLA/tubo.txt") + MainApi::Testo(696) + "\r\n"));
    EXPECT_TRUE(righe.contains(pieno("VOLA/manca.txt") + MainApi::Testo(696) + "\r\n"));
    EXPECT_EQ(QFileInfo(QFileInfo(e.fileMessaggi).path()).permissions() & 0x0077, 0);

    // The same files again: the duplicate test finds each in the form it was stored in.
    script().answerMsgBox(ui::vbNo);
    const EsitoLotto di_nuovo = lotto({"VOLA/doc/uno.txt", "VOLB/lettere/tre.txt"}, fatture());
    EXPECT_EQ(di_nuovo.archiviati, 0);
    EXPECT_EQ(di_nuovo.messaggi, 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 3);
}

// Images archived by a batch get their thumbnails stored with them, only while the archive has
// its thumbnail file and the automatic thumbnails are on; an image that cannot be decoded is
// archived all the same, without a thumbnail.
TEST_F(Operazioni, UnLottoDiImmaginiSalvaLeMiniatureSoloQuandoSonoAttive)
{
    ASSERT_TRUE(Generiche::ThumbnailAttivi);
    auto immagine = [this](const QString &relativo, int w, int h) {
        QImage im(w, h, QImage::Format_RGB32);
        im.fill(Qt::darkGreen);
        QByteArray dati;
        QBuffer b(&dati);
        b.open(QIODevice::WriteOnly);
        im.save(&b, QFileInfo(relativo).suffix().toUpper().toLatin1().constData());
        file(relativo, dati);
        return dati;
    };
    auto miniature = [] { return contaAppo(QStringLiteral("SELECT COUNT(*) FROM Immagini")); };

    const struct {
        const char *caso;
        bool autoThumb, attivi;
        int miniature;
    } casi[] = {
        {"on", true, true, 2}, {"automatic off", false, true, 0}, {"no file", true, false, 0}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        Generiche::AutoThumb = c.autoThumb;
        Generiche::ThumbnailAttivi = c.attivi;
        const QString cartella = QStringLiteral("VOLA/img/") + QLatin1String(c.caso) + u'/';
        immagine(cartella + "largo.png", 400, 200);
        immagine(cartella + "alto.jpg", 120, 360);
        const int prima = miniature();
        const EsitoLotto e = lotto({cartella + "largo.png", cartella + "alto.jpg"}, fatture());
        ASSERT_EQ(e.archiviati, 2);
        EXPECT_EQ(miniature() - prima, c.miniature);
        if (c.miniature == 2) {
            EXPECT_EQ(Postit::LeggiThumbnail(e.codici[0]).size(), QSize(100, 50));
            EXPECT_EQ(Postit::LeggiThumbnail(e.codici[1]).size(), QSize(33, 100));
            EXPECT_EQ(valore(MainDb::DbAppoggio,
                             "SELECT DESCRIZIONE FROM Immagini WHERE CODICE = ?", {e.codici[0]})
                          .toString(),
                      QStringLiteral("largo"));
        }
    }

    // A PNG whose header reads but whose picture is cut off: an image to the archive, and no
    // thumbnail; the batch goes on with the next file.
    Generiche::AutoThumb = Generiche::ThumbnailAttivi = true;
    const QByteArray intera = immagine("VOLA/img/rotta.png", 300, 300);
    file("VOLA/img/rotta.png", intera.left(40));
    immagine("VOLA/img/dopo.png", 200, 400);
    const int prima = miniature();
    const EsitoLotto e = lotto({"VOLA/img/rotta.png", "VOLA/img/dopo.png"}, lettere());
    ASSERT_EQ(e.archiviati, 2);
    EXPECT_EQ(e.messaggi, 0);
    EXPECT_EQ(campo("SELECT provenienza FROM Tdocumenti WHERE coddocumento = ?", {e.codici[0]})
                  .toString()
                  .trimmed(),
              QStringLiteral("SCANN"));
    EXPECT_TRUE(Postit::LeggiThumbnail(e.codici[0]).isNull());
    EXPECT_EQ(Postit::LeggiThumbnail(e.codici[1]).size(), QSize(50, 100));
    EXPECT_EQ(miniature() - prima, 1);
}

// Colour pages in LZW strips or tiles, as scanners' drivers write them.
void scriviTiff(const QString &file, const QImage &pagina, bool tessere)
{
    TIFF *t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    ASSERT_TRUE(t);
    const QImage rgb = pagina.convertToFormat(QImage::Format_RGB888);
    const quint32 w = quint32(rgb.width()), h = quint32(rgb.height());
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (!tessere) {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        for (quint32 y = 0; y < h; ++y)
            TIFFWriteScanline(t, const_cast<uchar *>(rgb.constScanLine(int(y))), y, 0);
    } else {
        constexpr quint32 lato = 64;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, lato);
        TIFFSetField(t, TIFFTAG_TILELENGTH, lato);
        std::vector<uchar> tessera(lato * lato * 3);
        for (quint32 ty = 0; ty < h; ty += lato)
            for (quint32 tx = 0; tx < w; tx += lato) {
                std::fill(tessera.begin(), tessera.end(), uchar(255));
                for (quint32 y = ty; y < std::min(h, ty + lato); ++y)
                    std::memcpy(&tessera[(y - ty) * lato * 3], rgb.constScanLine(int(y)) + tx * 3,
                                std::min(lato, w - tx) * 3);
                TIFFWriteTile(t, tessera.data(), tx, ty, 0, 0);
            }
    }
    TIFFClose(t);
}

// A batch whose thumbnails threads decode ahead stores the rows and the thumbnail bytes of a
// batch that makes them one by one: pages the threads decode (colour JPEG, bilevel G4 TIFF,
// colour TIFF in LZW strips, a cut-off JPEG, a PNG) mixed with a page they leave to the batch's
// own thread (a tiled TIFF, which the imaging library decodes as before) and a text file.
// Every page differs, so a thumbnail given to the wrong document shows.
TEST_F(Operazioni, LeMiniatureFatteInAnticipoSonoQuelleFatteUnaAUna)
{
    Generiche::AutoThumb = Generiche::ThumbnailAttivi = true;
    auto pagina = [](int n) {
        QImage im(610, 860, QImage::Format_RGB32);
        im.fill(Qt::white);
        QPainter p(&im);
        p.fillRect(40 + 30 * n, 60, 200, 120 + 40 * n, QColor::fromHsv(n * 37 % 360, 200, 200));
        for (int y = 250; y < 800; y += 40)
            p.fillRect(50, y, 200 + (y * n) % 300, 12, Qt::black);
        return im;
    };
    const QStringList nomi = {"a.jpg",    "b.tif",    "c.tif", "tessere.tif", "d.jpg", "e.jpg",
                              "nota.txt", "tubo.jpg", "f.png", "rotta.jpg",   "g.tif"};
    for (const char *cartella : {"VOLA/uno/", "VOLA/due/"}) {
        for (int n = 0; n < nomi.size(); ++n) {
            const QString f = pieno(QLatin1String(cartella) + nomi[n]);
            QDir().mkpath(QFileInfo(f).path());
            const QImage im = pagina(n);
            if (nomi[n] == QLatin1String("tubo.jpg")) {
                // A named pipe: refused by the batch, and never opened by a thread (opening it
                // would wait for a writer for ever).
                ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0600), 0);
            } else if (nomi[n] == QLatin1String("rotta.jpg")) {
                // Its first half.
                QByteArray intera;
                QBuffer b(&intera);
                b.open(QIODevice::WriteOnly);
                ASSERT_TRUE(im.save(&b, "JPEG"));
                file(QLatin1String(cartella) + nomi[n], intera.left(intera.size() / 2));
            } else if (nomi[n] == QLatin1String("nota.txt")) {
                file(QLatin1String(cartella) + nomi[n]);
            } else if (nomi[n] == QLatin1String("b.tif")) {
                image::ImageControl c;
                c.setEnableMethodErrors(false);
                image::ImageBitmap b;
                b.bits = 24;
                b.image = im;
                c.SetBitmap(b);
                c.ColorRes(1, image::PaletteFixed, image::DitherNone);
                ASSERT_EQ(c.Save(f, 29, 1, 0), 0);
            } else if (nomi[n].endsWith(QLatin1String(".tif"))) {
                scriviTiff(f, im, nomi[n] == QLatin1String("tessere.tif"));
            } else {
                ASSERT_TRUE(im.save(f));
            }
        }
    }
    // The threads decode the pages of the quick roads; the tiled page is not one of them.
    int veloci = 0;
    for (const QString &n : nomi)
        veloci += !image::loadReducedQuick(pieno("VOLA/due/" + n), 100).isNull();
    ASSERT_TRUE(image::loadReducedQuick(pieno("VOLA/due/tessere.tif"), 100).isNull());
    ASSERT_EQ(veloci, 8);

    auto archivia = [&](const char *cartella, int fili) {
        QStringList files;
        for (const QString &n : nomi)
            files << pieno(QLatin1String(cartella) + n);
        OpzioniLotto o;
        o.filiMiniature = fili;
        return InserimentoDoc(files, fatture(), {}, o);
    };
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbNo); // the offers of the messages
    const EsitoLotto unaAUna = archivia("VOLA/uno/", 0);
    const EsitoLotto anticipate = archivia("VOLA/due/", 4);
    ASSERT_EQ(unaAUna.archiviati, nomi.size() - 1);
    ASSERT_EQ(anticipate.archiviati, nomi.size() - 1);
    script().verify();
    EXPECT_EQ(unaAUna.miniatureAnticipate, 0);
    // Each page the threads could decode was taken from them (none was left waiting for a free
    // thread); the others were made by the batch itself.
    EXPECT_EQ(anticipate.miniatureAnticipate, veloci);

    auto riga = [](db::Database d, const QString &sql, std::int32_t codice) {
        QVariantMap valori;
        db::Recordset rs = d.OpenRecordset(sql, QVariantList{codice}, db::dbOpenSnapshot);
        if (!rs.EOF_())
            for (const db::Field &f : rs.Fields())
                valori.insert(f.Name().toLower(), f.Value());
        return valori;
    };
    for (int n = 0; n < nomi.size(); ++n) {
        SCOPED_TRACE(nomi[n].toStdString());
        const std::int32_t a = unaAUna.codici[n], b = anticipate.codici[n];
        const QVariantMap miniaturaA = riga(
            MainDb::DbAppoggio, "SELECT IMMAGINE, DESCRIZIONE FROM Immagini WHERE CODICE = ?", a);
        const QVariantMap miniaturaB = riga(
            MainDb::DbAppoggio, "SELECT IMMAGINE, DESCRIZIONE FROM Immagini WHERE CODICE = ?", b);
        EXPECT_EQ(miniaturaA, miniaturaB);
        EXPECT_EQ(miniaturaA.isEmpty(),
                  nomi[n] == QLatin1String("nota.txt") || nomi[n] == QLatin1String("tubo.jpg"));
        QVariantMap documentoA =
            riga(MainDb::DbArchivio, "SELECT * FROM Tdocumenti WHERE coddocumento = ?", a);
        QVariantMap documentoB =
            riga(MainDb::DbArchivio, "SELECT * FROM Tdocumenti WHERE coddocumento = ?", b);
        for (QVariantMap *d : {&documentoA, &documentoB}) {
            d->remove("coddocumento");
            (*d)["path"] = (*d)["path"].toString().section(QLatin1Char('/'), -1);
        }
        EXPECT_EQ(documentoA, documentoB);
    }
    // The tiled page got its thumbnail from the imaging library all the same.
    EXPECT_FALSE(Postit::LeggiThumbnail(anticipate.codici[nomi.indexOf("tessere.tif")]).isNull());
}

TEST_F(Operazioni, UnLottoSenzaCartellaERifiutato)
{
    file("VOLA/uno.txt");
    script().answerMsgBox(ui::vbOK);
    const EsitoLotto e = lotto({"VOLA/uno.txt"}, DestinazioneDaChiavi("MASTER", "Archivio"));
    EXPECT_EQ(e.archiviati, 0);
    EXPECT_EQ(script().last().text, MainApi::Testo(64));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 0);
}

// The register numbers batches: the numbers of the documents, in file order.
class Numerati : public Operazioni
{
protected:
    void SetUp() override
    {
        Operazioni::SetUp();
        ModDatiAgg::ProtocolloAttivo = ModDatiAgg::ProtocolloAutomatico = true;
        ModDatiAgg::TipoNumerazione = 2;
        ModDatiAgg::AnnoProtocollo = 2024;
        ModDatiAgg::SerieProtocollo = QStringLiteral(" ");
        // Subfolder Marzo's counter is at 41.
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Progressivi (Protocollo, Anno, TipoCartella, Cartella, "
                           "SottoCartella, Serie) VALUES (41, 2024, 'F', '7', 12, ' ')"));
    }
    static QList<int> numeri(const EsitoLotto &e)
    {
        QList<int> n;
        for (const std::int32_t c : e.codici)
            n << (c > 0 ? campo("SELECT Protocollo FROM Protocolli WHERE Coddocumento = ?", {c})
                              .toInt()
                        : -1);
        return n;
    }
    static int contatore()
    {
        return campo("SELECT Protocollo FROM Progressivi WHERE Cartella = '7' AND "
                     "SottoCartella = 12")
            .toInt();
    }
};

TEST_F(Numerati, IlLottoChiedeIlPrimoNumeroPerLaSuaDestinazioneENumeraInOrdine)
{
    for (const char *f : {"VOLA/a.txt", "VOLA/b.txt", "VOLA/c.txt"})
        file(f);
    // The dialog is asked once, for the subfolder's place, and the proposal raised to 50.
    script().answerModal("FrmNumerazione", [](ui::FormBase &d) {
        auto &n = static_cast<FrmNumerazione &>(d);
        EXPECT_EQ(std::tuple(n.TipoCartella, n.Cartella, n.SottoCartella),
                  std::tuple(QString("F"), QString("7"), 12));
        EXPECT_EQ(n.Ret_Protocollo, 42);
        // Nothing is held while the user answers.
        EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
        n.MskNrProtocollo->setText("50");
        n.CmdConferma->click();
    });
    // A missing file and a file archived twice are refused before archiving: they use up no
    // number.
    script().answerMsgBox(ui::vbNo);
    const EsitoLotto e =
        lotto({"VOLA/a.txt", "VOLA/manca.txt", "VOLA/a.txt", "VOLA/b.txt", "VOLA/c.txt"}, marzo());
    script().verify();
    EXPECT_EQ(e.archiviati, 3);
    EXPECT_EQ(numeri(e), (QList<int>{50, -1, -1, 51, 52}));
    EXPECT_EQ(contatore(), 52);
    // The counters were closed with the batch.
    EXPECT_FALSE(ModDatiAgg::ContatoriAperti());
}

TEST_F(Numerati, UnNumeroNonAssegnatoConsumaIlSuoNumero)
{
    for (const char *f : {"VOLA/a.txt", "VOLA/b.txt", "VOLA/c.txt"})
        file(f);
    // 6 is held in the subfolder (a number the batch meets below the counter).
    MainDb::DbArchivio.Execute("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                               "sottocartella) VALUES (900, '7', 'F', 12)");
    MainDb::DbArchivio.Execute("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
                               "VALUES (6, 2024, 900, ' ')");
    OpzioniLotto o;
    o.protocolloIniziale = 5;
    script().answerMsgBox(ui::vbNo);
    QStringList files;
    for (const char *f : {"VOLA/a.txt", "VOLA/b.txt", "VOLA/c.txt"})
        files << pieno(QString::fromLatin1(f));
    const EsitoLotto e = InserimentoDoc(files, marzo(), {}, o);
    script().verify();
    EXPECT_EQ(numeri(e), (QList<int>{5, -1, 7}));
    EXPECT_EQ(e.messaggi, 1);
    QFile log(e.fileMessaggi);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              files[1] + MainApi::Testo(937) + QStringLiteral("\r\n"));
    // Nothing of the refused document stays, and the counter did not move below it.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE titolo = 'b'"), 0);
    EXPECT_EQ(contatore(), 41);
}

TEST_F(Numerati, IlNumeroInizialeVaAlPrimoDocumentoCheRiceveDavveroUnNumero)
{
    for (const char *f : {"VOLA/a.txt", "VOLA/b.txt"})
        file(f);
    QStringList files;
    for (const char *f : {"VOLA/a.txt", "VOLA/b.txt"})
        files << pieno(QString::fromLatin1(f));
    // The first document's entry is refused (a stale entry under the code it receives, gone
    // before the next file): it is not archived, and the confirmed 50 goes to the next one.
    MainDb::DbArchivio.Execute("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
                               "VALUES (3, 2024, 1, ' ')");
    OpzioniLotto o;
    o.protocolloIniziale = 50;
    o.avanzamento = [](std::int32_t k, std::int32_t) {
        if (k == 2)
            MainDb::DbArchivio.Execute("DELETE FROM Protocolli WHERE Protocollo = 3");
    };
    script().answerMsgBox(ui::vbNo);
    const EsitoLotto e = InserimentoDoc(files, marzo(), {}, o);
    script().verify();
    EXPECT_EQ(numeri(e), (QList<int>{-1, 50}));
    EXPECT_EQ(contatore(), 50);
}

TEST_F(Numerati, AnnullareLaNumerazioneArchiviaSenzaNumeri)
{
    file("VOLA/a.txt");
    script().answerModal("FrmNumerazione", [](ui::FormBase &d) {
        static_cast<FrmNumerazione &>(d).CmdAnnulla->click();
    });
    const EsitoLotto e = lotto({"VOLA/a.txt"}, marzo());
    script().verify();
    EXPECT_EQ(e.archiviati, 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli"), 0);
    EXPECT_EQ(contatore(), 41);
}

// Another program on the same archive, in a process of its own: it opens the register window
// as its explorer does and keeps it open until it is told to close it, or until it is killed.
class AltroProgramma
{
public:
    AltroProgramma()
    {
        // The two programs share nothing: this one's connections are closed before the other
        // starts and opened again after, each program with files of its own.
        MainDb::ChiudiDatabase();
        db::DBEngine::Workspaces(0).Close();
        if (::pipe(versoFiglio_) != 0 || ::pipe(versoPadre_) != 0)
            return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            char c = '1';
            if (MainDb::ApriDatabase()) {
                ModDatiAgg::ApriDatiAggiuntivi(nullptr, QStringLiteral("F"), QStringLiteral("7"),
                                               12);
                if (ui::Forms::loadedInstance<FrmDatiAggiuntivi>())
                    c = '0';
            }
            if (::write(versoPadre_[1], &c, 1) != 1 || ::read(versoFiglio_[0], &c, 1) != 1)
                std::_Exit(2);
            // Told to close: the window goes as the user closes it, then the program ends.
            ui::Forms::unload<FrmDatiAggiuntivi>();
            std::_Exit(0);
        }
        char c = 0;
        pronto_ = pid_ > 0 && ::read(versoPadre_[0], &c, 1) == 1 && c == '0';
    }
    ~AltroProgramma()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {versoFiglio_[0], versoFiglio_[1], versoPadre_[0], versoPadre_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool pronto() const { return pronto_; }
    // The user closes the window and leaves; true when the program ended well.
    bool chiudi()
    {
        const char c = 'c';
        int stato = -1;
        const bool ok = ::write(versoFiglio_[1], &c, 1) == 1 && ::waitpid(pid_, &stato, 0) == pid_;
        pid_ = -1;
        return ok && WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
    }
    // The program dies at once.
    void uccidi()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    int versoFiglio_[2] = {-1, -1};
    int versoPadre_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool pronto_ = false;
};

TEST_F(Numerati, ConIlRegistroApertoDaUnAltroProgrammaRegistroELottoNumeratoAttendono)
{
    file("VOLA/a.txt");
    file("VOLA/b.txt");
    const QString blocco = QStringLiteral("Could not lock table 'Progressivi'; currently in use "
                                          "by another user.");
    // This program's register window, opened and closed again: true when it opened.
    auto registro = [&](bool atteso) {
        if (!atteso)
            script().answerMsgBox(ui::vbOK);
        ModDatiAgg::ApriDatiAggiuntivi(nullptr, QStringLiteral("F"), QStringLiteral("7"), 12);
        script().verify();
        const bool aperto = ui::Forms::loadedInstance<FrmDatiAggiuntivi>() != nullptr;
        ui::Forms::unload<FrmDatiAggiuntivi>();
        return aperto;
    };
    // This program's numbered batch of one file: the number it received, -1 when none.
    auto numerato = [&](const char *f, bool atteso) {
        if (atteso)
            script().answerModal("FrmNumerazione", [](ui::FormBase &d) {
                static_cast<FrmNumerazione &>(d).CmdConferma->click();
            });
        else
            script().answerMsgBox(ui::vbOK);
        const EsitoLotto e = lotto({QString::fromLatin1(f)}, marzo());
        script().verify();
        return e.archiviati == 1 ? numeri(e).value(0) : -1;
    };

    const struct {
        bool ucciso;
        const char *file;
        int numero;
    } casi[] = {{false, "VOLA/a.txt", 42}, {true, "VOLA/b.txt", 43}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.ucciso ? "killed" : "closed");
        AltroProgramma altro;
        ASSERT_TRUE(altro.pronto());
        apri();
        const int documenti = conta("SELECT COUNT(*) FROM Tdocumenti");
        EXPECT_FALSE(registro(false));
        EXPECT_EQ(script().last().text, blocco);
        EXPECT_EQ(numerato(c.file, false), -1);
        EXPECT_EQ(script().last().text, blocco);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), documenti);
        if (c.ucciso)
            altro.uccidi();
        else
            EXPECT_TRUE(altro.chiudi());
        EXPECT_TRUE(registro(true));
        EXPECT_EQ(numerato(c.file, true), c.numero);
    }
}

TEST_F(Operazioni, IlLogDelleCattureTieneSoloLeRigheNonArchiviate)
{
    file("VOLA/f1.txt");
    file("VOLA/f2.txt");
    file("VOLA/f3.txt");
    file("VOLA/f4.txt");
    const QString lungo(31, QLatin1Char('G'));
    const QStringList righe{"A;" + pieno("VOLA/f1.txt"),
                            "A;" + pieno("VOLA/f2.txt"),
                            "'commento",
                            "B;" + pieno("VOLA/f3.txt"),
                            "senza punto e virgola",
                            lungo + ";" + pieno("VOLA/f4.txt"),
                            "C\x01;" + pieno("VOLA/f4.txt"),
                            "A;" + pieno("VOLA/manca.txt"),
                            "A;" + pieno("VOLA/f4.txt")};
    const QString log = PercorsoLogInternet();
    auto scrivi = [&](QFile::Permissions permessi) {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((righe.join("\r\n") + "\r\n").toLocal8Bit());
        f.close();
        ASSERT_TRUE(QFile::setPermissions(log, permessi));
    };

    // A log that others may write is not read.
    scrivi(QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther);
    script().answerMsgBox(ui::vbOK);
    EXPECT_EQ(InsertDaInternet(fatture()), 0);
    EXPECT_EQ(script().last().text, MainApi::Testo(786));

    // Runs A (f1, f2), B (f3), A (f4): the subfolders A and B are created after their question.
    scrivi(QFile::ReadOwner | QFile::WriteOwner);
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    EXPECT_EQ(InsertDaInternet(fatture()), 4);
    script().verify();
    const int a = campo("SELECT scartella FROM TSottoCartella WHERE descrizione = 'A'").toInt();
    const int b = campo("SELECT scartella FROM TSottoCartella WHERE descrizione = 'B'").toInt();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE sottocartella = ?", {a}), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE sottocartella = ?", {b}), 1);

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rimaste =
        QString::fromLocal8Bit(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(rimaste, (QStringList{righe[2], righe[4], righe[5], righe[6], righe[7]}));
}

TEST_F(Operazioni, CollegareCreaUnaCopiaSenzaPercorsoERifiutaLeCopieDiCopie)
{
    const std::int32_t padre = archivia("VOLA/fattura.pdf", "Fattura di marzo", "");
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbNo); // summary, then the refusals
    const EsitoCollegamento primo = Collega({padre}, lettere());
    EXPECT_EQ(primo.collegati, 1);
    ASSERT_EQ(primo.copie.size(), 1);
    const std::int32_t copia = primo.copie.first();
    EXPECT_EQ(campo("SELECT cdunita FROM Tdocumenti WHERE coddocumento = ?", {copia}).toInt(), -1);
    EXPECT_EQ(
        campo("SELECT provenienza FROM Tdocumenti WHERE coddocumento = ?", {copia}).toString(),
        QStringLiteral("LESTE"));
    EXPECT_EQ(campo("SELECT titolo FROM Tdocumenti WHERE coddocumento = ?", {copia}).toString(),
              QStringLiteral("Collegamento a Fattura di marz"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ?", {copia}), 0);
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM TLink WHERE cdpadre = ? AND cdfiglio = ?", {padre, copia}), 1);
    EXPECT_EQ(script().shown().size(), 0);

    // A copy of a copy is refused with a line; the summary shows 1 written, 1 discarded.
    const EsitoCollegamento secondo = Collega({padre, copia}, fatture());
    EXPECT_EQ(secondo.collegati, 1);
    EXPECT_EQ(secondo.rifiutati, 1);
    script().verify();
    QFile log(secondo.fileMessaggi);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              "Collegamento a Fattura di marz " + MainApi::Testo(932) + "\r\n");

    // No target: refused with a message.
    script().answerMsgBox(ui::vbOK);
    EXPECT_EQ(Collega({padre}, Destinazione()).collegati, 0);
    EXPECT_EQ(script().last().text, MainApi::Testo(1059));
}

TEST_F(Operazioni, SpostareCancellaIlProtocolloNellaSuaTransazioneETieneQuelloSulPosto)
{
    const std::int32_t uno = archivia("VOLA/uno.txt", "Uno", "");
    const std::int32_t due = archivia("VOLA/due.txt", "Due", "");
    MainDb::DbArchivio.Execute("UPDATE Tdocumenti SET cdprop = '7', tipoprop = 'F', "
                               "sottocartella = 12");
    MainDb::DbArchivio.Execute("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
                               "VALUES (1, 2026, ?, ' '), (2, 2026, ?, ' ')",
                               {uno, due});
    // Sequence per subfolder: moving to where the document already is asks nothing and keeps
    // the entry.
    ModDatiAgg::TipoNumerazione = 2;
    EXPECT_EQ(Sposta({uno}, marzo(), [](const QString &) { return 4; }).spostati,
              QList<std::int32_t>{uno});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli"), 2);

    // To another folder: asked; Yes deletes the entry with the move; No leaves the other one.
    QStringList domande;
    int risposta = 0;
    const EsitoSpostamento e = Sposta({uno, due}, lettere(), [&](const QString &t) {
        domande << t;
        return std::exchange(risposta, 2);
    });
    EXPECT_EQ(e.spostati, QList<std::int32_t>{uno});
    EXPECT_EQ(domande.size(), 2);
    EXPECT_TRUE(domande.value(0).startsWith("Uno " + MainApi::Testo(934)));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = ?", {uno}), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = ?", {due}), 1);
    EXPECT_EQ(
        campo("SELECT cdprop FROM Tdocumenti WHERE coddocumento = ?", {uno}).toString().trimmed(),
        "8");
    EXPECT_EQ(campo("SELECT sottocartella FROM Tdocumenti WHERE coddocumento = ?", {uno}).toInt(),
              0);
    EXPECT_EQ(campo("SELECT sottocartella FROM Tdocumenti WHERE coddocumento = ?", {due}).toInt(),
              12);

    // Moving to the root is refused with a message.
    script().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(Sposta({due}, DestinazioneDaChiavi("MASTER", "")).spostati.isEmpty());
    EXPECT_EQ(script().last().text, MainApi::Testo(1059));
}

TEST_F(Operazioni, CancellareConESenzaFileEConLIndiceFullText)
{
    file("VOLA/doc/uno.txt", "parole del primo documento");
    file("VOLA/doc/due.txt", "parole del secondo documento");
    const EsitoLotto l = lotto({"VOLA/doc/uno.txt", "VOLA/doc/due.txt"}, fatture());
    ASSERT_EQ(l.archiviati, 2);
    const std::int32_t uno = l.codici[0], due = l.codici[1];
    const EsitoIndicizzazione indice = IndicizzaFullText(
        {{"D" + QString::number(uno), "Uno"}, {"D" + QString::number(due), "Due"}});
    ASSERT_EQ(indice.indicizzati.size(), 2);
    ASSERT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 2);

    // Without the file: the rows and the full-text entry go, the file stays.
    EliminaDocumenti({uno}, false);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {uno}), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?", {uno}), 0);
    EXPECT_TRUE(QFile::exists(pieno("VOLA/doc/uno.txt")));

    // An engine that cannot work is told, and nothing goes.
    MainDb::IndiceFullTextAssente = true;
    script().answerMsgBox(ui::vbOK);
    const EsitoEliminazione assente = EliminaDocumenti({due}, true);
    EXPECT_TRUE(assente.motoreAssente);
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(494)));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {due}), 1);
    MainDb::IndiceFullTextAssente = false;

    // With the file: after the rows.
    const EsitoEliminazione con = EliminaDocumenti({due}, true);
    EXPECT_EQ(con.eliminati, QList<std::int32_t>{due});
    EXPECT_FALSE(QFile::exists(pieno("VOLA/doc/due.txt")));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 0);

    // The file question: none for one linked copy.
    EXPECT_EQ(ChiediCancellazioneFile({"L5"}), ui::vbNo);
    script().answerMsgBox(ui::vbCancel);
    EXPECT_EQ(ChiediCancellazioneFile({"L5", "L6"}), ui::vbCancel);
}

TEST_F(Operazioni, CopiareUnFileProtettoArchiviaLaSuaFormaInChiaro)
{
    file("VOLA/origine.txt", "testo in chiaro");
    const std::int32_t cod = lotto({"VOLA/origine.txt"}, fatture()).codici.value(0);
    ASSERT_GT(cod, 0);
    QString percorso = pieno("VOLA/origine.txt");
    bool cripta = false, comprimi = true;
    ASSERT_EQ(MainApi::ProteggiDocumento(percorso, QString(), cripta, comprimi), 2);
    const std::int32_t nuovo = CopiaFile(cod, pieno("VOLA/copia.txt"), lettere());
    ASSERT_GT(nuovo, 0);
    QFile copia(pieno("VOLA/copia.txt"));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), QByteArray("testo in chiaro"));
    EXPECT_EQ(
        campo("SELECT cdprop FROM Tdocumenti WHERE coddocumento = ?", {nuovo}).toString().trimmed(),
        "8");
}

TEST_F(Operazioni, IndicizzareUnaSelezioneSiFermaERestituisceLeFinestre)
{
    QList<VoceSelezione> voci;
    QStringList nomi;
    for (int i = 0; i < 4; ++i) {
        nomi << QStringLiteral("VOLA/doc/f%1.txt").arg(i);
        file(nomi.last(), QByteArray("contenuto numero ") + QByteArray::number(i));
    }
    const EsitoLotto l = lotto(nomi, fatture());
    ASSERT_EQ(l.archiviati, 4);
    for (int i = 0; i < 4; ++i)
        voci.append(VoceSelezione{"D" + QString::number(l.codici[i]), nomi[i]});
    // A compressed file is read from its plain copy.
    QString protetto = pieno("VOLA/doc/f0.txt");
    bool cripta = false, comprimi = true;
    ASSERT_EQ(MainApi::ProteggiDocumento(protetto, QString(), cripta, comprimi), 2);
    voci.append(VoceSelezione{"L99", "Copia collegata"});

    QList<bool> finestre;
    QList<std::int32_t> deselezionati;
    int chiamate = 0;
    ControlloIndicizzazione c;
    c.abilitaFinestre = [&](bool a) { finestre << a; };
    c.deseleziona = [&](std::int32_t codice) { deselezionati << codice; };
    c.richiestaStop = [&] { return ++chiamate > 2; }; // stop before the third document
    script().answerMsgBox(ui::vbNo); // the offer of the message file (the linked copy's line)
    const EsitoIndicizzazione e = IndicizzaFullText(voci, c);
    script().verify();
    EXPECT_TRUE(e.interrotto);
    EXPECT_EQ(e.indicizzati.size(), 2);
    EXPECT_EQ(e.indicizzati.value(0), CodiceDaChiave(voci[0].chiave));
    EXPECT_EQ(e.rifiutati, QList<std::int32_t>{99});
    EXPECT_EQ(finestre, (QList<bool>{false, true}));
    EXPECT_TRUE(deselezionati.contains(99));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 2);
}

// A thumbnail made ahead is given only for a file that has not changed since it was read: a page
// rewritten after its decode is made again by the caller from what the file holds now. One thread
// makes the pages in order, so once the second is given the first is surely made.
TEST(MiniatureInAnticipo, UnFileCambiatoDopoLaLetturaSiRifa)
{
    QTemporaryDir cartella;
    const QString primo = cartella.filePath("primo.jpg"),
                  secondo = cartella.filePath("secondo.jpg");
    QImage im(400, 300, QImage::Format_RGB32);
    im.fill(Qt::red);
    ASSERT_TRUE(im.save(primo));
    ASSERT_TRUE(im.save(secondo));
    const QByteArray attesi = Postit::DatiThumbnail(image::loadReduced(secondo, 100));
    ASSERT_FALSE(attesi.isEmpty());

    // A thread for each page, so the page asked for is always made ahead, however busy the
    // machine: with one thread at the other page it would be given back to the caller to make.
    Postit::MiniatureInAnticipo anticipo({secondo, primo}, 2);
    EXPECT_EQ(Postit::MiniatureInAnticipo::Attivo(), &anticipo);
    EXPECT_EQ(anticipo.Prendi(cartella.filePath("altro.jpg")), std::nullopt);
    EXPECT_EQ(anticipo.Prendi(secondo), attesi);
    // The other file changes while its page may be under way: what was read before the change is
    // never given, only nothing or the new file's thumbnail.
    QImage blu(200, 500, QImage::Format_RGB32);
    blu.fill(Qt::blue);
    ASSERT_TRUE(blu.save(primo));
    const std::optional<QByteArray> dopo = anticipo.Prendi(primo);
    if (dopo)
        EXPECT_EQ(*dopo, Postit::DatiThumbnail(image::loadReduced(primo, 100)));
    EXPECT_EQ(anticipo.Prendi(secondo), std::nullopt); // given once
    EXPECT_EQ(anticipo.Anticipate(), dopo ? 2 : 1);
}

TEST(ChiaviDocumento, IlCodiceEDopoLaPrimaLettera)
{
    EXPECT_EQ(CodiceDaChiave("D12"), 12);
    EXPECT_EQ(CodiceDaChiave("L7"), 7);
    EXPECT_EQ(CodiceDaChiave("D12;"), 12);
    EXPECT_EQ(CodiceDaChiave("D2147483647"), 2147483647);
    EXPECT_EQ(CodiceDaChiave("D2147483648"), 0);
    EXPECT_EQ(CodiceDaChiave("X"), 0);
    const Destinazione s = DestinazioneDaChiavi("S12", "Marzo", "CF7", "Fatture");
    EXPECT_EQ(s.TipoCartella, "F");
    EXPECT_EQ(s.CodCartella, "7");
    EXPECT_EQ(s.CodScartella, 12);
    EXPECT_FALSE(DestinazioneDaChiavi("MASTER", "Archivio").valida());
}

} // namespace
