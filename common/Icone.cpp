/*
 * Turns a place in the picture list into an icon and keeps it for later calls. Piccola answers
 * from a static map and calls crea on a miss; crea leaves the archive and the folders to the
 * widget style and sends the rest to documento. There a theme icon is used as it is, or repainted
 * with a link mark for a linked copy; with no theme icon, disegna paints the kind through a Tela
 * at five sizes. QStyle and QPixmap need the QApplication to exist before the first call.
 */
#include "common/Icone.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Icone
{

namespace
{

enum class Genere {
    Altro,
    Immagine,
    Scansione,
    Stampa,
    Modello,
    Word,
    Foglio,
    Testo,
    Html,
    Pdf,
    Programma,
    Midi,
    Suono,
    Video,
    Filmato,
};

// A document's kind by its place: how we draw it, and its names in a desktop icon theme (its
// own MIME type's icon, then its family's).
struct Tipo {
    // Unique within kTipi, since the search stops at the first match. Places 7 and 9 to 12 have no
    // row.
    int posizione;
    Genere genere;
    const char *tema[2];
};

// The third row must stay the Altro one: tipo falls back on kTipi[2] by index, so a row put in
// above it would change how unknown kinds look.
const Tipo kTipi[] = {
    {1, Genere::Immagine, {"image-tiff", "image-x-generic"}},
    {2, Genere::Foglio, {"application-vnd.ms-excel", "x-office-spreadsheet"}},
    {3, Genere::Altro, {"application-octet-stream", "application-x-generic"}},
    {4, Genere::Scansione, {"scanner", nullptr}},
    {5, Genere::Testo, {"text-plain", "text-x-generic"}},
    {6, Genere::Word, {"application-msword", "x-office-document"}},
    {8, Genere::Stampa, {"printer", nullptr}},
    {13, Genere::Html, {"text-html", "text-x-generic"}},
    {14, Genere::Pdf, {"application-pdf", "x-office-document"}},
    {15, Genere::Programma, {"application-x-executable", nullptr}},
    {16, Genere::Midi, {"audio-midi", "audio-x-generic"}},
    {17, Genere::Suono, {"audio-x-wav", "audio-x-generic"}},
    {18, Genere::Video, {"video-x-msvideo", "video-x-generic"}},
    {19, Genere::Filmato, {"video-quicktime", "video-x-generic"}},
    {20, Genere::Modello, {"text-x-generic-template", "x-office-document-template"}},
};

const Tipo &tipo(int posizione)
{
    for (const Tipo &t : kTipi)
        if (t.posizione == posizione)
            return t;
    return kTipi[2]; // a kind we do not know: a plain page
}

// The sizes our own pictures are drawn in; a view asking for another gets the nearest, scaled.
constexpr int kLati[] = {16, 24, 32, 48, 64};

const QColor kBordo(96, 96, 96);

// Draws in a square of 32 units scaled to the pixmap, outlines one pixel wide at every size.
class Tela
{
public:
    // The painter stays open on the pixmap as long as the Tela lives, so the Tela must go before
    // another QPainter opens on the same pixmap. k_ is pixels per unit: 0.5 at 16 pixels, 1.5 at
    // 48. Only the width is read, so the pixmap has to be square.
    explicit Tela(QPixmap &pm) : p_(&pm), k_(pm.width() / 32.0)
    {
        p_.setRenderHint(QPainter::Antialiasing, true);
    }
    QPainter &painter() { return p_; }
    double k() const { return k_; }
    QPointF punto(double x, double y) const { return {x * k_, y * k_}; }
    QRectF rett(double x1, double y1, double x2, double y2) const
    {
        return QRectF(punto(x1, y1), punto(x2, y2));
    }
    // An outline that falls on the middle of whole pixels.
    QRectF bordo(double x1, double y1, double x2, double y2) const
    {
        // Both edges are rounded to whole pixels, then moved half a pixel inwards, so that an
        // antialiased line fills one row instead of blurring over two. At 16 pixels the page's 5
        // to 27 becomes 2.5 to 13.5, rounds to 3 and 14, and gives 3.5 to 13.5.
        return QRectF(QPointF(std::round(x1 * k_) + 0.5, std::round(y1 * k_) + 0.5),
                      QPointF(std::round(x2 * k_) - 0.5, std::round(y2 * k_) - 0.5));
    }
    void riempi(double x1, double y1, double x2, double y2, const QColor &c)
    {
        p_.fillRect(rett(x1, y1, x2, y2), c);
    }
    void scatola(double x1, double y1, double x2, double y2, const QColor &fondo,
                 const QColor &linea = kBordo)
    {
        p_.setPen(QPen(linea, 0));
        p_.setBrush(fondo);
        p_.drawRect(bordo(x1, y1, x2, y2));
    }
    // Lines of text as a page shows them from afar.
    void righe(double x1, double x2, double y1, double y2, double passo, const QColor &c)
    {
        int n = 0;
        // y2 bounds the top of the last line, not its foot, and passo must be above zero or the
        // loop would not end. From 7 to 27 by 3.2 there are seven lines, the last at 26.2.
        for (double y = y1; y <= y2; y += passo, ++n) {
            // Every third line stops at 60% of the width, like the end of a paragraph: between 9
            // and 23 it ends at 17.4.
            const double fine = n % 3 == 2 ? x1 + (x2 - x1) * 0.6 : x2;
            p_.fillRect(QRectF(punto(x1, y), QSizeF((fine - x1) * k_, std::max(1.0, 1.4 * k_))), c);
        }
    }
    void scritta(const QRectF &dove, const QString &testo, double altezza, const QColor &c)
    {
        QFont f(QStringLiteral("Sans Serif"));
        f.setBold(true);
        // setPixelSize needs a size above zero, and the floor of 4 sees to that. Letters 8.5 units
        // high come out at 4 pixels in the 16 size and at 9 in the 32.
        f.setPixelSize(std::max(4, int(std::lround(altezza * k_))));
        p_.setFont(f);
        p_.setPen(c);
        p_.drawText(dove, Qt::AlignCenter, testo);
    }

private:
    QPainter p_;
    double k_;
};

// A sheet of paper with its corner turned down, from x1 to x2 and y1 to y2.
void foglio(Tela &t, double x1, double y1, double x2, double y2)
{
    QPainter &p = t.painter();
    const QRectF r = t.bordo(x1, y1, x2, y2);
    // Both r and piega are in pixels here, not units. The fold is 6 units but at least 3 pixels,
    // which size 16 reaches exactly.
    const double piega = std::max(3.0, 6 * t.k());
    QPainterPath bordo;
    bordo.moveTo(r.topLeft());
    bordo.lineTo(r.right() - piega, r.top());
    bordo.lineTo(r.right(), r.top() + piega);
    bordo.lineTo(r.bottomRight());
    bordo.lineTo(r.bottomLeft());
    bordo.closeSubpath();
    p.setPen(QPen(kBordo, 0));
    p.setBrush(Qt::white);
    p.drawPath(bordo);
    QPainterPath angolo;
    angolo.moveTo(r.right() - piega, r.top());
    angolo.lineTo(r.right() - piega, r.top() + piega);
    angolo.lineTo(r.right(), r.top() + piega);
    angolo.closeSubpath();
    p.setBrush(QColor(214, 214, 214));
    p.drawPath(angolo);
}

void pagina(Tela &t)
{
    foglio(t, 5, 1, 27, 31);
}

// A band with the kind's letters, across the upper part of the page: a link's mark, in the lower
// left corner, leaves it whole.
void fascia(Tela &t, double x1, double y1, double x2, double y2, const QColor &fondo,
            const QString &lettere, double altezza)
{
    QPainter &p = t.painter();
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    const QRectF r = t.rett(x1, y1, x2, y2);
    p.drawRoundedRect(r, 1.5 * t.k(), 1.5 * t.k());
    t.scritta(r, lettere, altezza, Qt::white);
}

void immagine(Tela &t, double x1, double y1, double x2, double y2, bool grigia)
{
    QPainter &p = t.painter();
    auto colore = [grigia](const QColor &c) {
        const int g = qGray(c.rgb());
        return grigia ? QColor(g, g, g) : c;
    };
    t.riempi(x1, y1, x2, y2, colore(QColor(135, 196, 236)));
    const double w = x2 - x1, h = y2 - y1;
    p.setPen(Qt::NoPen);
    p.setBrush(colore(QColor(250, 204, 40)));
    // punto scales the centre, but the radii are plain lengths and need k() themselves. In a
    // picture from 2,5 to 30,27 the sun's centre is at 22.16,11.16 and its radius is 3.36 units.
    p.drawEllipse(t.punto(x1 + w * 0.72, y1 + h * 0.28), w * 0.12 * t.k(), w * 0.12 * t.k());
    QPainterPath colli;
    colli.moveTo(t.punto(x1, y2));
    colli.lineTo(t.punto(x1, y1 + h * 0.7));
    colli.lineTo(t.punto(x1 + w * 0.35, y1 + h * 0.4));
    colli.lineTo(t.punto(x1 + w * 0.6, y1 + h * 0.68));
    colli.lineTo(t.punto(x1 + w * 0.75, y1 + h * 0.55));
    colli.lineTo(t.punto(x2, y1 + h * 0.8));
    colli.lineTo(t.punto(x2, y2));
    colli.closeSubpath();
    p.setBrush(colore(QColor(76, 160, 60)));
    p.drawPath(colli);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBordo, 0));
    p.drawRect(t.bordo(x1, y1, x2, y2));
}

// Painted back to front: the body, from 12 down, covers the foot of the upper sheet, and the
// printed sheet, from 21 down, covers the body.
void stampante(Tela &t)
{
    QPainter &p = t.painter();
    foglio(t, 9, 1, 23, 14);
    t.righe(11, 20, 6, 11, 2.5, QColor(90, 90, 90));
    p.setPen(QPen(QColor(60, 60, 60), 0));
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(t.bordo(3, 12, 29, 25), 2 * t.k(), 2 * t.k());
    t.riempi(6, 15, 9, 17, QColor(80, 200, 80));
    t.scatola(8, 21, 24, 31, Qt::white);
    t.righe(10, 21, 24, 28, 2.5, QColor(90, 90, 90));
}

void modello(Tela &t)
{
    QPainter &p = t.painter();
    pagina(t);
    QPen tratto(QColor(120, 60, 170), std::max(1.0, 1.2 * t.k()), Qt::DashLine);
    p.setPen(tratto);
    p.setBrush(Qt::NoBrush);
    p.drawRect(t.rett(8.5, 5.5, 22.5, 12.5));
    p.drawRect(t.rett(8.5, 16.5, 23.5, 27.5));
}

void foglioCalcolo(Tela &t)
{
    QPainter &p = t.painter();
    pagina(t);
    const QColor verde(30, 113, 69);
    t.riempi(8, 7, 24, 11, verde);
    p.setPen(QPen(verde, 0));
    for (double x : {8.0, 13.5, 19.0, 24.0})
        p.drawLine(t.punto(x, 7), t.punto(x, 27));
    // Rows at 11, 15, 19, 23 and 27: the first closes the green band, the last meets the foot of
    // the column lines.
    for (double y = 11; y <= 27.5; y += 4)
        p.drawLine(t.punto(8, y), t.punto(24, y));
}

void globo(Tela &t)
{
    QPainter &p = t.painter();
    pagina(t);
    const QColor blu(25, 100, 190);
    p.setPen(QPen(blu, std::max(1.0, 1.1 * t.k())));
    p.setBrush(QColor(190, 225, 250));
    const QPointF c = t.punto(16, 18);
    p.drawEllipse(c, 8 * t.k(), 8 * t.k());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 3.5 * t.k(), 8 * t.k());
    p.drawLine(t.punto(8, 18), t.punto(24, 18));
    p.drawLine(t.punto(16, 10), t.punto(16, 26));
}

void programma(Tela &t)
{
    t.scatola(2, 5, 30, 28, Qt::white, QColor(50, 50, 50));
    t.riempi(2.5, 5.5, 29.5, 11, QColor(52, 101, 164));
    t.riempi(24, 7, 28, 9.5, QColor(230, 80, 60));
    t.righe(6, 24, 15, 24, 3, QColor(150, 150, 150));
}

void midi(Tela &t)
{
    QPainter &p = t.painter();
    t.scatola(2, 17, 30, 30, Qt::white, QColor(40, 40, 40));
    p.setPen(QPen(QColor(40, 40, 40), 0));
    // Six lines, from 6 to 26, split the keyboard into seven white keys of 4 units: one octave.
    for (double x = 6; x < 30; x += 4)
        p.drawLine(t.punto(x, 17), t.punto(x, 30));
    // A black key is 2.4 wide and centred on a line between white keys: the first spans 4.8 to
    // 7.2, around 6. The line at 14 has none, as between E and F on a real keyboard.
    for (double x : {4.8, 8.8, 16.8, 20.8, 24.8})
        t.riempi(x, 17, x + 2.4, 24.5, QColor(20, 20, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 40, 160));
    p.drawEllipse(t.punto(12, 12), 3.2 * t.k(), 2.4 * t.k());
    t.riempi(14.2, 1.5, 15.6, 12, QColor(120, 40, 160));
    QPainterPath bandiera;
    bandiera.moveTo(t.punto(15.6, 1.5));
    bandiera.lineTo(t.punto(21, 5));
    bandiera.lineTo(t.punto(15.6, 6.5));
    bandiera.closeSubpath();
    p.drawPath(bandiera);
}

void suono(Tela &t)
{
    QPainter &p = t.painter();
    QPainterPath cassa;
    cassa.moveTo(t.punto(3, 12));
    cassa.lineTo(t.punto(9, 12));
    cassa.lineTo(t.punto(17, 5));
    cassa.lineTo(t.punto(17, 27));
    cassa.lineTo(t.punto(9, 20));
    cassa.lineTo(t.punto(3, 20));
    cassa.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 0));
    p.setBrush(QColor(90, 90, 90));
    p.drawPath(cassa);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 120, 200), std::max(1.0, 1.8 * t.k()), Qt::SolidLine, Qt::RoundCap));
    for (double r : {5.0, 9.5}) {
        const QRectF arco(t.punto(17 - r, 16 - r), QSizeF(2 * r * t.k(), 2 * r * t.k()));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: a
        // start at -50 and a sweep of 100 make the wave open to the right.
        p.drawArc(arco, -50 * 16, 100 * 16);
    }
}

void pellicola(Tela &t, bool riproduci)
{
    QPainter &p = t.painter();
    t.scatola(2, 6, 30, 26, QColor(45, 45, 45), QColor(20, 20, 20));
    for (double x = 4; x < 29; x += 4.5) {
        t.riempi(x, 7.5, x + 2, 9.5, Qt::white);
        t.riempi(x, 22.5, x + 2, 24.5, Qt::white);
    }
    t.riempi(4, 11.5, 15, 20.5, QColor(150, 205, 250));
    t.riempi(17, 11.5, 28, 20.5, QColor(150, 205, 250));
    if (riproduci) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(t.punto(16, 16), 7.5 * t.k(), 7.5 * t.k());
        QPainterPath punta;
        punta.moveTo(t.punto(13.5, 11.5));
        punta.lineTo(t.punto(21, 16));
        punta.lineTo(t.punto(13.5, 20.5));
        punta.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(punta);
    }
}

// The switch has no default, so a kind added to Genere needs a case here; without one its pixmap
// would stay transparent.
void disegna(Tela &t, Genere g)
{
    const QColor testo(80, 80, 80);
    switch (g) {
    case Genere::Altro:
        pagina(t);
        break;
    case Genere::Immagine:
        immagine(t, 2, 5, 30, 27, false);
        break;
    case Genere::Scansione:
        // The rear sheet goes first, as the front one covers most of it. The green bar comes after
        // the grey picture so that it lies across it.
        foglio(t, 9, 4, 30, 31);
        foglio(t, 3, 1, 24, 28);
        t.righe(6, 20, 6, 10, 2.5, testo);
        immagine(t, 6, 13, 21, 24, true);
        t.riempi(3.5, 17.5, 23.5, 19, QColor(60, 200, 90));
        break;
    case Genere::Stampa:
        stampante(t);
        break;
    case Genere::Modello:
        modello(t);
        break;
    case Genere::Word:
        pagina(t);
        t.righe(9, 24, 19, 27, 3, QColor(43, 87, 154));
        t.righe(18, 23, 8, 15, 3, QColor(43, 87, 154));
        fascia(t, 1, 3, 16, 17, QColor(43, 87, 154), QStringLiteral("W"), 11);
        break;
    case Genere::Foglio:
        foglioCalcolo(t);
        break;
    case Genere::Testo:
        pagina(t);
        t.righe(9, 23, 7, 27, 3.2, testo);
        break;
    case Genere::Html:
        globo(t);
        break;
    case Genere::Pdf:
        pagina(t);
        t.righe(9, 23, 21, 27, 3, testo);
        fascia(t, 1, 7, 25, 18, QColor(200, 30, 30), QStringLiteral("PDF"), 8.5);
        break;
    case Genere::Programma:
        programma(t);
        break;
    case Genere::Midi:
        midi(t);
        break;
    case Genere::Suono:
        suono(t);
        break;
    case Genere::Video:
        pellicola(t, false);
        break;
    case Genere::Filmato:
        pellicola(t, true);
        break;
    }
}

// The mark of a linked copy: a white box in the lower left corner with a bent arrow.
void segnoCollegamento(QPixmap &pm)
{
    const int lato = pm.width();
    // Box side: 0.4 of the icon, at least 7 pixels. Size 16 would round to 6 and so takes 7; size
    // 32 takes 13, which starts the box 19 pixels down, just under the PDF band that ends at 18.
    const int m = std::max(7, int(std::lround(lato * 0.4)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(0.5, lato - m + 0.5, m - 1, m - 1);
    p.setPen(QPen(QColor(40, 40, 40), 0));
    p.setBrush(Qt::white);
    p.drawRect(box);
    // The arrow is laid out on a grid of 8 by 8 steps inside the box: u is 0.75 pixels at size 16
    // and 1.5 at size 32.
    const double u = (m - 1) / 8.0;
    const QPointF o = box.topLeft();
    const double spessore = std::max(1.0, 1.3 * u);
    p.setPen(QPen(Qt::black, spessore, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath gambo;
    gambo.moveTo(o + QPointF(2 * u, 7 * u));
    gambo.cubicTo(o + QPointF(2 * u, 4 * u), o + QPointF(3.5 * u, 3 * u),
                  o + QPointF(5.5 * u, 3 * u));
    p.drawPath(gambo);
    QPainterPath punta;
    punta.moveTo(o + QPointF(4.5 * u, 0.8 * u));
    punta.lineTo(o + QPointF(7.4 * u, 3 * u));
    punta.lineTo(o + QPointF(4.5 * u, 5.2 * u));
    punta.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(punta);
}

// The desktop's icon for the kind, null when its icon theme has none.
QIcon iconaTema(const Tipo &t)
{
    for (const char *nome : t.tema)
        if (nome && QIcon::hasThemeIcon(QLatin1String(nome)))
            return QIcon::fromTheme(QLatin1String(nome));
    return QIcon();
}

QIcon documento(int posizione)
{
    // Linked copies sit 20 places further on: 34 is 14, a PDF, with the mark. A place outside the
    // table, such as 0 or 41, ends up as Altro through tipo.
    const bool collegato = posizione > 20;
    const Tipo &t = tipo(collegato ? posizione - 20 : posizione);
    const QIcon tema = iconaTema(t);
    if (!tema.isNull() && !collegato)
        return tema;
    QIcon icona;
    for (int lato : kLati) {
        QPixmap pm(lato, lato);
        pm.fill(Qt::transparent);
        // The Tela lives only in this branch, as the QPainter does in the other, so both are
        // closed before segnoCollegamento opens its own: a pixmap takes one painter at a time.
        if (tema.isNull()) {
            Tela tela(pm);
            disegna(tela, t.genere);
        } else {
            QPainter p(&pm);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawPixmap(QRect(0, 0, lato, lato), tema.pixmap(QSize(lato, lato)));
        }
        if (collegato)
            segnoCollegamento(pm);
        icona.addPixmap(pm);
    }
    return icona;
}

QIcon crea(int posizione)
{
    QStyle *stile = QApplication::style();
    switch (posizione) {
    case 9:
        return stile->standardIcon(QStyle::SP_DriveHDIcon);
    case 10:
        return stile->standardIcon(QStyle::SP_DirClosedIcon);
    case 11:
    case 12:
        return stile->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        return documento(posizione);
    }
}

} // namespace

const QIcon &Piccola(int posizione)
{
    // By the icon theme in force as well: the desktop's theme may change while the program runs.
    static std::map<std::pair<QString, int>, QIcon> icone;
    // Theme name and search paths joined into one key: a change in either leads to new entries,
    // while the old ones stay in the map.
    const QString tema =
        QIcon::themeName() + QLatin1Char('\n') + QIcon::themeSearchPaths().join(QLatin1Char('\n'));
    const auto chiave = std::pair{tema, posizione};
    auto it = icone.find(chiave);
    if (it == icone.end())
        it = icone.emplace(chiave, crea(posizione)).first;
    // The reference stays good after later calls: a std::map does not move its entries on
    // insertion, and nothing here erases one.
    return it->second;
}

} // namespace Icone
