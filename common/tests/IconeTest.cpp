// The pictures of the documents in the explorer's lists and the result tree: each kind of
// document has its own, drawn by the program on a desktop without an icon theme and taken from
// the theme where it has the kind's icon; a linked copy shows its kind's picture with a mark.
#include "common/Icone.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The places LEAD::IndiceIcona gives documents: picture, spreadsheet, other file, scanned pages,
// text, Word, printout, HTML, PDF, program, MIDI, sound, two kinds of video, printout template.
const int kDocumenti[] = {1, 2, 3, 4, 5, 6, 8, 13, 14, 15, 16, 17, 18, 19, 20};

QImage immagine(int posizione, int lato)
{
    return Icone::Piccola(posizione)
        .pixmap(QSize(lato, lato))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The icon theme in force for one test: a theme of our own in a folder of its own, with the
// icons named and each a square of one colour; none at all when no icon is named.
class TemaIcone
{
public:
    explicit TemaIcone(const QList<std::pair<QString, QColor>> &icone)
        : nome_(QIcon::themeName()), percorsi_(QIcon::themeSearchPaths())
    {
        const QString tema = dir_.filePath(QStringLiteral("prova"));
        QDir().mkpath(tema + QStringLiteral("/32x32/mimetypes"));
        QFile indice(tema + QStringLiteral("/index.theme"));
        EXPECT_TRUE(indice.open(QIODevice::WriteOnly));
        indice.write("[Icon Theme]\nName=prova\nDirectories=32x32/mimetypes\n\n"
                     "[32x32/mimetypes]\nSize=32\nContext=MimeTypes\nType=Fixed\n");
        indice.close();
        for (const auto &[nome, colore] : icone) {
            QImage q(32, 32, QImage::Format_ARGB32);
            q.fill(colore);
            EXPECT_TRUE(
                q.save(tema + QStringLiteral("/32x32/mimetypes/") + nome + QStringLiteral(".png")));
        }
        QIcon::setThemeSearchPaths({dir_.path()});
        QIcon::setThemeName(icone.isEmpty() ? QStringLiteral("nessuno") : QStringLiteral("prova"));
    }
    ~TemaIcone()
    {
        QIcon::setThemeSearchPaths(percorsi_);
        QIcon::setThemeName(nome_);
    }

private:
    QTemporaryDir dir_;
    QString nome_;
    QStringList percorsi_;
};

// The pixels of two pictures differ only in their lower left corner, where the link mark goes.
bool ugualeFuoriDalSegno(const QImage &a, const QImage &b)
{
    const int lato = a.width();
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const bool segno = x < lato / 2 + 1 && y >= lato / 2 - 1;
            if (!segno && a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    return true;
}

} // namespace

TEST(Icone, WithoutAnIconThemeEachKindOfDocumentHasAPictureOfItsOwnAndALinkItsMark)
{
    TemaIcone nessuno({});
    for (const int lato : {16, 32}) {
        SCOPED_TRACE(lato);
        QList<QImage> viste;
        for (const int p : kDocumenti) {
            const QImage propria = immagine(p, lato);
            ASSERT_EQ(propria.size(), QSize(lato, lato)) << p;
            for (int i = 0; i < viste.size(); ++i)
                EXPECT_NE(propria, viste[i]) << p << " looks like " << kDocumenti[i];
            viste << propria;
            // The linked copy: the same picture, with the mark in its corner.
            const QImage collegata = immagine(p + 20, lato);
            EXPECT_NE(collegata, propria) << p + 20;
            EXPECT_TRUE(ugualeFuoriDalSegno(collegata, propria)) << p + 20;
        }
        // Every link has the same mark: the corner of a linked text and of a linked PDF alike
        // differ from their kinds' pictures.
        EXPECT_NE(immagine(25, lato).pixel(1, lato - 2), immagine(5, lato).pixel(1, lato - 2));
    }
}

TEST(Icone, AnIconThemeDrawsTheKindsItHasByTheirMimeTypeOrFamily)
{
    QImage testoProprio, pdfProprio;
    {
        TemaIcone nessuno({});
        testoProprio = immagine(5, 32);
        pdfProprio = immagine(14, 32);
    }
    const QColor magenta(255, 0, 255), ciano(0, 200, 200);
    TemaIcone tema({{QStringLiteral("application-pdf"), magenta},
                    {QStringLiteral("x-office-document"), ciano}});
    const struct {
        int posizione;
        QColor colore; // invalid: our own picture
    } casi[] = {
        {14, magenta}, // the MIME type's own icon
        {6, ciano},    // Word: the theme has no icon of its own type, but one of its family
        {34, magenta}, // a linked PDF: the theme's icon, with the mark
        {5, QColor()}, // text: neither, so ours
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.posizione);
        const QImage q = immagine(c.posizione, 32);
        if (!c.colore.isValid()) {
            EXPECT_EQ(q, testoProprio);
            continue;
        }
        EXPECT_EQ(QColor(q.pixel(28, 3)), c.colore);
        EXPECT_EQ(QColor(q.pixel(3, 28)) == c.colore, c.posizione <= 20);
    }
    EXPECT_NE(immagine(14, 32), pdfProprio);
}
