/*
 * Shows read-only text straight from its bytes, decoding a line only when it is painted, copied or
 * searched. setBytes starts everything: indicizza records the line starts, the encoding is chosen
 * from what it saw, contaUtf8 corrects the character positions if need be, and misuraRighe sizes
 * the scroll bars. After that, a position is turned into a line by rigaDi and into text by
 * caratteri. The line starts in bytes and in characters are parallel lists and must change
 * together, along with the cached decoded line. Keys and mouse move the cursor through muovi or
 * setSelection, which keep it inside the text and in view.
 */
#include "printouts/VistaTesto.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/fulltext/TextExtractor.h"

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

constexpr int kMargine = 4;            // pixels left of the text, as a text box keeps
constexpr qsizetype kBlocco = 1 << 20; // characters decoded at a time by find

// What counts as part of a word for whole-word search and double click. An underscore does not,
// nor does the null QChar that carattere gives outside the text, so both ends of the text are word
// limits.
bool lettera(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

VistaTesto::VistaTesto(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A null event only measures the current font, so the cell size is right before any FontChange
    // event arrives.
    changeEvent(nullptr);
}

void VistaTesto::setPlainText(const QString &testo)
{
    // Goes through the bytes so that strings and files share one index and one way of decoding.
    setBytes(testo.toUtf8());
}

void VistaTesto::setBytes(QByteArray byte)
{
    // A byte-order mark: the text is decoded by it once and kept as UTF-8.
    if (const auto bom = QStringConverter::encodingForData(byte)) {
        QStringDecoder d(*bom);
        byte_ = QString(d.decode(byte)).toUtf8();
    } else {
        byte_ = std::move(byte);
    }
    // Must come before the choice of encoding: with no byte above 127 the text is plain ASCII and
    // the UTF-8 check is not needed.
    const bool alto = indicizza();
    codifica_ = !alto                                   ? Codifica::Ascii
                : velmora::fulltext::isValidUtf8(byte_) ? Codifica::Utf8
                                                        : Codifica::Windows1252;
    // Needs codifica_ already set, since unita counts by it, and must precede misuraRighe, which
    // takes the line lengths from the corrected starts.
    if (codifica_ == Codifica::Utf8)
        contaUtf8();
    misuraRighe();
    // Positions in the previous text could lie beyond the end of this one.
    ancora_ = cursore_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void VistaTesto::saltiPaginaACapo()
{
    if (salti_.isEmpty())
        return;
    // Each form feed ends its line: one more line start right after it, in bytes and in
    // characters. A form feed is one character, so no position moves and the bytes are not read.
    QList<qsizetype> inizi, inizioByte;
    inizi.reserve(inizi_.size() + salti_.size());
    inizioByte.reserve(inizi_.size() + salti_.size());
    // Runs on across the lines: both lists are in ascending order, so one merge is enough and each
    // form feed is met once.
    qsizetype k = 0;
    for (qsizetype r = 0; r < inizioByte_.size(); ++r) {
        inizi.append(inizi_[r]);
        inizioByte.append(inizioByte_[r]);
        // fineByte reads the old index, which is why the new lists are built apart and put in
        // place only after the loop.
        for (const qsizetype fine = fineByte(r); k < salti_.size() && salti_[k] < fine; ++k) {
            // For a line starting at character 10 and byte 10, with a form feed at byte 14 after
            // one two-byte letter and two plain ones, unita gives 3: the new line starts at
            // character 14 and byte 15.
            inizi.append(inizi_[r] + unita(inizioByte_[r], salti_[k]) + 1);
            inizioByte.append(salti_[k] + 1);
        }
    }
    inizi_ = std::move(inizi);
    inizioByte_ = std::move(inizioByte);
    // haSaltiPagina is false from here on and a second call does nothing. The bytes still hold the
    // form feeds; testo writes a line feed there because a line now ends at each.
    salti_.clear();
    // The lines have new numbers, so the cached line may no longer be the one its number names.
    rigaDecodificata_ = -1;
    misuraRighe();
    viewport()->update();
}

bool VistaTesto::indicizza()
{
    // One pass over the bytes, sixteen at a time, stopping only at a line break or a form feed.
    // A character position is its byte's position less the LFs of the CR LF pairs before it;
    // contaUtf8 counts again when a byte is not one character.
    const auto *p = reinterpret_cast<const unsigned char *>(byte_.constData());
    const qsizetype n = byte_.size();
    inizi_.clear();
    inizioByte_.clear();
    salti_.clear();
    // A guess of 64 bytes a line, to spare most regrowth; the lists still grow when lines are
    // shorter.
    inizi_.reserve(n / 64 + 1);
    inizioByte_.reserve(n / 64 + 1);
    // An empty text still has one line, and rigaDi relies on a start at 0.
    inizi_.append(0);
    inizioByte_.append(0);
    rigaDecodificata_ = -1;
    qsizetype tolti = 0;
    qsizetype preso = -1; // the LF of a CR LF pair, taken with its CR
    bool alto = false;
    // Takes the marks in ascending order of position; `tolti` and `preso` are right only in that
    // order.
    const auto segno = [&](qsizetype i) {
        // The scan reports this LF too, perhaps in the next group of sixteen, but its line has
        // already been recorded.
        if (i == preso)
            return;
        if (p[i] == '\f') {
            salti_.append(i);
            return;
        }
        // In "ab\r\ncd" the CR is at byte 2: the next line starts at byte 4 and character 4 - 1 =
        // 3, and the text is 6 - 1 = 5 characters long.
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            preso = i + 1;
            ++tolti;
            ++i;
        }
        inizioByte_.append(i + 1);
        inizi_.append(i + 1 - tolti);
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), ff = _mm_set1_epi8('\f');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // The mask gathers the top bit of each byte, so it is not zero as soon as one byte is
        // above 127.
        alto |= _mm_movemask_epi8(v) != 0;
        const __m128i segni = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, ff));
        // Bit k stands for byte i + k. The lowest bit is taken first and then cleared by m & (m -
        // 1): a mask of binary 1100 gives bytes 2 and 3, in that order.
        for (auto m = unsigned(_mm_movemask_epi8(segni)); m != 0; m &= m - 1)
            segno(i + std::countr_zero(m));
    }
#endif
    // The last bytes, fewer than sixteen, or the whole text where SSE2 is not there.
    for (; i < n; ++i) {
        if (p[i] >= 0x80)
            alto = true;
        else if (p[i] == '\n' || p[i] == '\r' || p[i] == '\f')
            segno(i);
    }
    dimensione_ = n - tolti;
    return alto;
}

// Expects a range within one line, since a CR LF inside it would count as two.
qsizetype VistaTesto::unita(qsizetype da, qsizetype a) const
{
    if (codifica_ != Codifica::Utf8)
        return a - da;
    // UTF-16 units: one for every byte that does not continue a sequence, two for a sequence of
    // four bytes.
    const auto *p = reinterpret_cast<const unsigned char *>(byte_.constData());
    qsizetype c = 0;
    // An accented letter of two bytes, a euro sign of three and an emoji of four make 9 bytes and
    // 1 + 1 + 2 = 4 units.
    for (qsizetype b = da; b < a; ++b)
        c += ((p[b] & 0xC0) != 0x80) + (p[b] >= 0xF0);
    return c;
}

void VistaTesto::contaUtf8()
{
    // Lines break only at ASCII bytes, so no sequence spans two lines.
    qsizetype c = 0;
    for (qsizetype r = 0; r < inizioByte_.size(); ++r) {
        inizi_[r] = c;
        c += unita(inizioByte_[r], fineByte(r));
        if (r + 1 < inizioByte_.size())
            ++c;
    }
    dimensione_ = c;
}

// Finds the longest line from the index alone, without decoding. It has to run again whenever the
// line starts change, as the horizontal scroll range depends on it.
void VistaTesto::misuraRighe()
{
    rigaPiuLunga_ = 0;
    for (qsizetype r = 0; r < inizi_.size(); ++r)
        rigaPiuLunga_ = std::max(rigaPiuLunga_, fineRiga(r) - inizi_[r]);
    aggiornaBarre();
}

qsizetype VistaTesto::rigaDi(qsizetype posizione) const
{
    return std::upper_bound(inizi_.cbegin(), inizi_.cend(), posizione) - inizi_.cbegin() - 1;
}

qsizetype VistaTesto::fineRiga(qsizetype riga) const
{
    return riga + 1 < inizi_.size() ? inizi_[riga + 1] - 1 : dimensione_;
}

qsizetype VistaTesto::fineByte(qsizetype riga) const
{
    if (riga + 1 >= inizioByte_.size())
        return byte_.size();
    qsizetype e = inizioByte_[riga + 1] - 1;
    // Steps back over the CR of a pair so that it is not decoded as text. The first test keeps the
    // look-back within this line when the line is empty.
    if (e > inizioByte_[riga] && byte_[e] == '\n' && byte_[e - 1] == '\r')
        --e;
    return e;
}

QString VistaTesto::decodifica(qsizetype da, qsizetype a) const
{
    const char *p = byte_.constData() + da;
    switch (codifica_) {
    case Codifica::Ascii:
        return QString::fromLatin1(p, a - da);
    case Codifica::Windows1252:
        // fromRawData does not copy: the array borrows the memory of byte_ for the length of this
        // call.
        return velmora::fulltext::decodeWindows1252(QByteArray::fromRawData(p, a - da));
    case Codifica::Utf8:
        break;
    }
    return QString::fromUtf8(p, a - da);
}

// With one byte per character the column is a byte offset and only the piece asked for is decoded.
// In UTF-8 the offset of a column is not known, so the whole line is decoded and kept, which makes
// further reads of the same line cheap.
QString VistaTesto::caratteri(qsizetype riga, qsizetype colonna, qsizetype n) const
{
    if (codifica_ != Codifica::Utf8) {
        const qsizetype da = inizioByte_[riga] + colonna;
        return decodifica(da, da + n);
    }
    if (rigaDecodificata_ != riga) {
        decodificata_ = decodifica(inizioByte_[riga], fineByte(riga));
        rigaDecodificata_ = riga;
    }
    return decodificata_.mid(colonna, n);
}

QString VistaTesto::testo(qsizetype da, qsizetype n) const
{
    da = std::clamp<qsizetype>(da, 0, dimensione_);
    const qsizetype a = da + std::clamp<qsizetype>(n, 0, dimensione_ - da);
    QString risultato;
    risultato.reserve(a - da);
    for (qsizetype r = rigaDi(da); da < a; ++r) {
        const qsizetype fine = fineRiga(r);
        if (const qsizetype fino = std::min(a, fine); fino > da)
            risultato += caratteri(r, da - inizi_[r], fino - da);
        if (a > fine)
            risultato += QLatin1Char('\n');
        da = fine + 1;
    }
    return risultato;
}

QChar VistaTesto::carattere(qsizetype posizione) const
{
    if (posizione < 0 || posizione >= dimensione_)
        return QChar();
    const qsizetype riga = rigaDi(posizione);
    // The end of the text was ruled out above, so this is a real line break and not the end of the
    // last line.
    if (posizione == fineRiga(riga))
        return QLatin1Char('\n');
    return caratteri(riga, posizione - inizi_[riga], 1).at(0);
}

QString VistaTesto::selectedText() const
{
    return testo(selectionStart(), selectionEnd() - selectionStart());
}

void VistaTesto::setSelection(qsizetype inizio, qsizetype fine)
{
    ancora_ = std::clamp<qsizetype>(inizio, 0, dimensione_);
    cursore_ = std::clamp<qsizetype>(fine, 0, dimensione_);
    mostraCursore();
    viewport()->update();
}

void VistaTesto::clearSelection()
{
    // Collapses onto the cursor, which stays where it is; the view does not scroll.
    ancora_ = cursore_;
    viewport()->update();
}

void VistaTesto::selectAll()
{
    ancora_ = 0;
    cursore_ = dimensione_;
    viewport()->update();
}

void VistaTesto::copy() const
{
    // With nothing selected the clipboard keeps what it had.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

qsizetype VistaTesto::find(const QString &testo, qsizetype da, QTextDocument::FindFlags flags)
{
    if (testo.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs =
        (flags & QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool intere = flags & QTextDocument::FindWholeWords;
    // A block at a time, each one reaching into the next by the length of the text sought less
    // one, so that a match across two blocks is found in the first.
    for (qsizetype inizio = std::max<qsizetype>(0, da); inizio < dimensione_; inizio += kBlocco) {
        const QString blocco = this->testo(inizio, kBlocco + testo.size() - 1);
        // A match starting at kBlocco or later lies in the overlap and is left for the next block.
        // After a rejected match the search goes on one character further, so overlapping
        // candidates are tried too.
        for (qsizetype j = 0; (j = blocco.indexOf(testo, j, cs)) >= 0 && j < kBlocco; ++j) {
            const qsizetype i = inizio + j;
            const qsizetype fine = i + testo.size();
            // The neighbours are read from the text and not from the block, as they may lie
            // outside it.
            if (intere && (lettera(carattere(i - 1)) || lettera(carattere(fine))))
                continue;
            setSelection(i, fine);
            return i;
        }
    }
    return -1;
}

// The vertical bar counts lines and the horizontal one pixels. With 100 lines and 30 visible the
// vertical range is 0 to 70, so the last line stops at the bottom.
void VistaTesto::aggiornaBarre()
{
    const int visibili = std::max(1, viewport()->height() / altezza_);
    const qsizetype righeTotali = inizi_.size();
    verticalScrollBar()->setRange(0, int(std::max<qsizetype>(0, righeTotali - visibili)));
    verticalScrollBar()->setPageStep(visibili);
    verticalScrollBar()->setSingleStep(1);
    // The cap keeps the width of a very long line within an int.
    const qsizetype larghezza = std::min<qsizetype>(
        qsizetype(std::ceil(rigaPiuLunga_ * larghezza_)) + 2 * kMargine, 1 << 30);
    horizontalScrollBar()->setRange(0,
                                    int(std::max<qsizetype>(0, larghezza - viewport()->width())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(int(std::ceil(larghezza_)));
}

void VistaTesto::mostraCursore()
{
    const qsizetype riga = rigaDi(cursore_);
    const int visibili = std::max(1, viewport()->height() / altezza_);
    QScrollBar *v = verticalScrollBar();
    if (riga < v->value())
        v->setValue(int(riga));
    else if (riga >= v->value() + visibili)
        v->setValue(int(riga - visibili + 1));
    const qsizetype x = qsizetype(std::ceil((cursore_ - inizi_[riga]) * larghezza_));
    QScrollBar *h = horizontalScrollBar();
    // Going left, about four characters before the cursor are brought into view as well.
    if (x < h->value())
        h->setValue(int(std::max<qsizetype>(0, x - qsizetype(larghezza_ * 4))));
    else if (x + kMargine * 2 + larghezza_ > h->value() + viewport()->width())
        h->setValue(int(x + kMargine * 2 + qsizetype(std::ceil(larghezza_)) - viewport()->width()));
}

void VistaTesto::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setFont(font());
    const QPalette &colori = palette();
    const int prima = verticalScrollBar()->value();
    const int dx = horizontalScrollBar()->value();
    const int ascesa = fontMetrics().ascent();
    const qsizetype colonnaDa = qsizetype(std::max(0, dx - kMargine) / larghezza_);
    // Two more than fit, for the characters cut off at either edge; the last line is reckoned the
    // same way for the bottom edge.
    const qsizetype colonne = qsizetype(viewport()->width() / larghezza_) + 2;
    const qsizetype selDa = selectionStart(), selA = selectionEnd();
    const qsizetype ultima =
        std::min<qsizetype>(inizi_.size(), prima + viewport()->height() / altezza_ + 2);
    for (qsizetype r = prima; r < ultima; ++r) {
        const int y = int(r - prima) * altezza_;
        const qsizetype inizio = inizi_[r], fine = fineRiga(r);
        const qsizetype lunga = fine - inizio;
        // A line that ends left of the view gives an empty piece, not a column beyond its end.
        const qsizetype da = std::min(colonnaDa, lunga);
        QString pezzo = caratteri(r, da, std::min(colonne, lunga - da));
        // One character for one, so that every column still matches its cell.
        pezzo.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const qreal x0 = kMargine + da * larghezza_ - dx;
        p.setPen(colori.color(QPalette::Text));
        p.drawText(QPointF(x0, y + ascesa), pezzo);
        // The selected part of the line (its line break shown as one character).
        if (selDa < selA && selDa <= fine && selA > inizio) {
            // For a line from 10 to 15 and a selection from 12 to 20, s is 2 and e is 5 + 1 = 6:
            // four cells, the last for the line break.
            const qsizetype s = std::max(selDa, inizio) - inizio;
            const qsizetype e = std::min(selA, fine) - inizio + (selA > fine ? 1 : 0);
            const QRectF area(kMargine + s * larghezza_ - dx, y, (e - s) * larghezza_, altezza_);
            p.fillRect(area, colori.brush(QPalette::Highlight));
            p.save();
            p.setClipRect(area);
            p.setPen(colori.color(QPalette::HighlightedText));
            // The same piece is drawn again from the same origin and clipped, so the selected
            // glyphs fall exactly on the normal ones.
            p.drawText(QPointF(x0, y + ascesa), pezzo);
            p.restore();
        }
    }
    // The cursor, when the box has the focus.
    if (hasFocus()) {
        const qsizetype riga = rigaDi(cursore_);
        if (riga >= prima && riga < ultima) {
            const qreal x = kMargine + (cursore_ - inizi_[riga]) * larghezza_ - dx;
            p.fillRect(QRectF(x, int(riga - prima) * altezza_, 1, altezza_),
                       colori.color(QPalette::Text));
        }
    }
}

bool VistaTesto::event(QEvent *e)
{
    // The box's own keys come before the main window's shortcuts (its Copy, say).
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers altri =
            k->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
        // With Alt or Meta held the key is not claimed and stays free for shortcuts.
        const bool navigazione =
            altri == Qt::NoModifier &&
            QList<int>{Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                       Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}
                .contains(k->key());
        if (k == QKeySequence::Copy || k == QKeySequence::SelectAll || navigazione) {
            // Accepting the override makes Qt send the key as an ordinary key press, which
            // keyPressEvent then handles.
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void VistaTesto::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    aggiornaBarre();
}

void VistaTesto::changeEvent(QEvent *e)
{
    if (e)
        QAbstractScrollArea::changeEvent(e);
    if (!e || e->type() == QEvent::FontChange) {
        // The advance of one character as the text is laid out: over a long run, since it is
        // seldom a whole number of pixels and the cells must not drift from the glyphs.
        const QFontMetricsF m(font());
        // If 64 letters take 460.8 pixels the cell is 7.2 wide; a cell of 7 would be 20 pixels off
        // at column 100. The minimum of 1 keeps later divisions by the cell size valid.
        larghezza_ = std::max<qreal>(1, m.horizontalAdvance(QString(64, QLatin1Char('x'))) / 64);
        altezza_ = std::max(1, QFontMetrics(font()).lineSpacing());
        aggiornaBarre();
    }
}

qsizetype VistaTesto::posizioneIn(const QPoint &punto) const
{
    // Above the box the result is the line before the first visible one, so dragging there scrolls
    // up; a plain division would give 0 for a point just above the edge.
    const qsizetype riga = std::clamp<qsizetype>(verticalScrollBar()->value() +
                                                     (punto.y() < 0 ? -1 : punto.y() / altezza_),
                                                 0, inizi_.size() - 1);
    const qreal x = punto.x() + horizontalScrollBar()->value() - kMargine;
    // Rounds to the nearest gap between characters: with cells of 8 pixels, x = 19 gives column 2
    // and x = 21 column 3.
    const qsizetype colonna = std::max<qsizetype>(0, qsizetype(std::floor(x / larghezza_ + 0.5)));
    return inizi_[riga] + std::min(colonna, fineRiga(riga) - inizi_[riga]);
}

// Every key and single-click move ends here. The clamp lets callers pass a position one before the
// start or after the end; the anchor stays behind only when the selection is being extended.
void VistaTesto::muovi(qsizetype posizione, bool estendi)
{
    cursore_ = std::clamp<qsizetype>(posizione, 0, dimensione_);
    if (!estendi)
        ancora_ = cursore_;
    mostraCursore();
    viewport()->update();
}

void VistaTesto::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    muovi(posizioneIn(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void VistaTesto::mouseMoveEvent(QMouseEvent *e)
{
    // The anchor was set by the press, so the drag extends from there.
    if (e->buttons() & Qt::LeftButton)
        muovi(posizioneIn(e->position().toPoint()), true);
}

void VistaTesto::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const qsizetype posizione = posizioneIn(e->position().toPoint());
    const qsizetype riga = rigaDi(posizione);
    const QString testo = caratteri(riga, 0, fineRiga(riga) - inizi_[riga]);
    qsizetype inizio = posizione - inizi_[riga];
    qsizetype fine = inizio;
    // In "uno due" a double click at position 5 widens to 4 and 7. Away from any word neither loop
    // moves and the selection is empty.
    while (inizio > 0 && lettera(testo[inizio - 1]))
        --inizio;
    while (fine < testo.size() && lettera(testo[fine]))
        ++fine;
    setSelection(inizi_[riga] + inizio, inizi_[riga] + fine);
}

void VistaTesto::keyPressEvent(QKeyEvent *e)
{
    if (e == QKeySequence::Copy) {
        copy();
        return;
    }
    if (e == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool estendi = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const qsizetype riga = rigaDi(cursore_);
    const qsizetype colonna = cursore_ - inizi_[riga];
    const int pagina = std::max(1, viewport()->height() / altezza_);
    // Keeps the column unless the target line is shorter: from column 12 to a line of 5 characters
    // it gives 5. The line is clamped too, so paging past either end stops at the first or last
    // line.
    auto suRiga = [&](qsizetype r) {
        r = std::clamp<qsizetype>(r, 0, inizi_.size() - 1);
        return inizi_[r] + std::min(colonna, fineRiga(r) - inizi_[r]);
    };
    switch (e->key()) {
    case Qt::Key_Left:
        muovi(cursore_ - 1, estendi);
        break;
    case Qt::Key_Right:
        muovi(cursore_ + 1, estendi);
        break;
    case Qt::Key_Up:
        muovi(suRiga(riga - 1), estendi);
        break;
    case Qt::Key_Down:
        muovi(suRiga(riga + 1), estendi);
        break;
    case Qt::Key_PageUp:
        muovi(suRiga(riga - pagina), estendi);
        break;
    case Qt::Key_PageDown:
        muovi(suRiga(riga + pagina), estendi);
        break;
    case Qt::Key_Home:
        muovi(ctrl ? 0 : inizi_[riga], estendi);
        break;
    case Qt::Key_End:
        muovi(ctrl ? dimensione_ : fineRiga(riga), estendi);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
    }
}
