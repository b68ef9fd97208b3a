#include "printouts/VistaTesto.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace
{

constexpr int kMargine = 4; // pixels left of the text, as a text box keeps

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
    changeEvent(nullptr);
}

void VistaTesto::setPlainText(const QString &testo)
{
    // CR LF and CR become LF in one pass: the stretches between CRs are copied whole.
    const QStringView da(testo);
    qsizetype cr = da.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        testo_ = testo;
    } else {
        testo_ = QString(testo.size(), Qt::Uninitialized);
        QChar *a = testo_.data();
        qsizetype scritti = 0, letti = 0;
        while (cr >= 0) {
            std::copy(da.begin() + letti, da.begin() + cr, a + scritti);
            scritti += cr - letti;
            a[scritti++] = QLatin1Char('\n');
            letti = cr + 1;
            if (letti < da.size() && da[letti] == QLatin1Char('\n'))
                ++letti;
            cr = da.indexOf(QLatin1Char('\r'), letti);
        }
        std::copy(da.begin() + letti, da.end(), a + scritti);
        testo_.truncate(scritti + (da.size() - letti));
    }
    ancora_ = cursore_ = 0;
    indicizza();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void VistaTesto::sostituisci(QChar prima, QChar dopo)
{
    testo_.replace(prima, dopo);
    if (prima == QLatin1Char('\n') || dopo == QLatin1Char('\n'))
        indicizza();
    viewport()->update();
}

void VistaTesto::indicizza()
{
    inizi_.clear();
    inizi_.reserve(testo_.size() / 64 + 1);
    inizi_.append(0);
    rigaPiuLunga_ = 0;
    const qsizetype n = testo_.size();
    qsizetype inizio = 0;
    for (qsizetype i; (i = testo_.indexOf(QLatin1Char('\n'), inizio)) >= 0; inizio = i + 1) {
        rigaPiuLunga_ = std::max(rigaPiuLunga_, i - inizio);
        inizi_.append(i + 1);
    }
    rigaPiuLunga_ = std::max(rigaPiuLunga_, n - inizio);
    aggiornaBarre();
}

qsizetype VistaTesto::rigaDi(qsizetype posizione) const
{
    return std::upper_bound(inizi_.cbegin(), inizi_.cend(), posizione) - inizi_.cbegin() - 1;
}

qsizetype VistaTesto::fineRiga(qsizetype riga) const
{
    return riga + 1 < inizi_.size() ? inizi_[riga + 1] - 1 : testo_.size();
}

QString VistaTesto::selectedText() const
{
    return testo_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void VistaTesto::setSelection(qsizetype inizio, qsizetype fine)
{
    ancora_ = std::clamp<qsizetype>(inizio, 0, testo_.size());
    cursore_ = std::clamp<qsizetype>(fine, 0, testo_.size());
    mostraCursore();
    viewport()->update();
}

void VistaTesto::clearSelection()
{
    ancora_ = cursore_;
    viewport()->update();
}

void VistaTesto::selectAll()
{
    ancora_ = 0;
    cursore_ = testo_.size();
    viewport()->update();
}

void VistaTesto::copy() const
{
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
    for (qsizetype i = std::max<qsizetype>(0, da); (i = testo_.indexOf(testo, i, cs)) >= 0; ++i) {
        const qsizetype fine = i + testo.size();
        if (intere &&
            ((i > 0 && lettera(testo_[i - 1])) || (fine < testo_.size() && lettera(testo_[fine]))))
            continue;
        setSelection(i, fine);
        return i;
    }
    return -1;
}

void VistaTesto::aggiornaBarre()
{
    const int visibili = std::max(1, viewport()->height() / altezza_);
    const qsizetype righeTotali = inizi_.size();
    verticalScrollBar()->setRange(0, int(std::max<qsizetype>(0, righeTotali - visibili)));
    verticalScrollBar()->setPageStep(visibili);
    verticalScrollBar()->setSingleStep(1);
    const qsizetype larghezza =
        std::min<qsizetype>(rigaPiuLunga_ * larghezza_ + 2 * kMargine, 1 << 30);
    horizontalScrollBar()->setRange(0,
                                    int(std::max<qsizetype>(0, larghezza - viewport()->width())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(larghezza_);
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
    const qsizetype x = (cursore_ - inizi_[riga]) * larghezza_;
    QScrollBar *h = horizontalScrollBar();
    if (x < h->value())
        h->setValue(int(std::max<qsizetype>(0, x - larghezza_ * 4)));
    else if (x + kMargine * 2 + larghezza_ > h->value() + viewport()->width())
        h->setValue(int(x + kMargine * 2 + larghezza_ - viewport()->width()));
}

void VistaTesto::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setFont(font());
    const QPalette &colori = palette();
    const int prima = verticalScrollBar()->value();
    const int dx = horizontalScrollBar()->value();
    const int ascesa = fontMetrics().ascent();
    const qsizetype colonnaDa = std::max(0, dx - kMargine) / larghezza_;
    const qsizetype colonne = viewport()->width() / larghezza_ + 2;
    const qsizetype selDa = selectionStart(), selA = selectionEnd();
    const qsizetype ultima =
        std::min<qsizetype>(inizi_.size(), prima + viewport()->height() / altezza_ + 2);
    for (qsizetype r = prima; r < ultima; ++r) {
        const int y = int(r - prima) * altezza_;
        const qsizetype inizio = inizi_[r], fine = fineRiga(r);
        const qsizetype lunga = fine - inizio;
        const qsizetype da = std::min(colonnaDa, lunga);
        QString pezzo = testo_.mid(inizio + da, std::min(colonne, lunga - da));
        pezzo.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const int x0 = kMargine + int(da) * larghezza_ - dx;
        p.setPen(colori.color(QPalette::Text));
        p.drawText(QPoint(x0, y + ascesa), pezzo);
        // The selected part of the line (its line break shown as one character).
        if (selDa < selA && selDa <= fine && selA > inizio) {
            const qsizetype s = std::max(selDa, inizio) - inizio;
            const qsizetype e = std::min(selA, fine) - inizio + (selA > fine ? 1 : 0);
            const QRect area(kMargine + int(s) * larghezza_ - dx, y, int(e - s) * larghezza_,
                             altezza_);
            p.fillRect(area, colori.brush(QPalette::Highlight));
            p.save();
            p.setClipRect(area);
            p.setPen(colori.color(QPalette::HighlightedText));
            p.drawText(QPoint(x0, y + ascesa), pezzo);
            p.restore();
        }
    }
    // The cursor, when the box has the focus.
    if (hasFocus()) {
        const qsizetype riga = rigaDi(cursore_);
        if (riga >= prima && riga < ultima) {
            const int x = kMargine + int(cursore_ - inizi_[riga]) * larghezza_ - dx;
            p.fillRect(QRect(x, int(riga - prima) * altezza_, 1, altezza_),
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
        const bool navigazione =
            altri == Qt::NoModifier &&
            QList<int>{Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                       Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}
                .contains(k->key());
        if (k == QKeySequence::Copy || k == QKeySequence::SelectAll || navigazione) {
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
        const QFontMetrics m(font());
        larghezza_ = std::max(1, m.horizontalAdvance(QLatin1Char('x')));
        altezza_ = std::max(1, m.lineSpacing());
        aggiornaBarre();
    }
}

qsizetype VistaTesto::posizioneIn(const QPoint &punto) const
{
    const qsizetype riga = std::clamp<qsizetype>(verticalScrollBar()->value() +
                                                     (punto.y() < 0 ? -1 : punto.y() / altezza_),
                                                 0, inizi_.size() - 1);
    const qsizetype x = punto.x() + horizontalScrollBar()->value() - kMargine;
    const qsizetype colonna = std::max<qsizetype>(0, (x + larghezza_ / 2) / larghezza_);
    return inizi_[riga] + std::min(colonna, fineRiga(riga) - inizi_[riga]);
}

void VistaTesto::muovi(qsizetype posizione, bool estendi)
{
    cursore_ = std::clamp<qsizetype>(posizione, 0, testo_.size());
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
    if (e->buttons() & Qt::LeftButton)
        muovi(posizioneIn(e->position().toPoint()), true);
}

void VistaTesto::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    qsizetype inizio = posizioneIn(e->position().toPoint());
    qsizetype fine = inizio;
    while (inizio > 0 && lettera(testo_[inizio - 1]))
        --inizio;
    while (fine < testo_.size() && lettera(testo_[fine]))
        ++fine;
    setSelection(inizio, fine);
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
        muovi(ctrl ? testo_.size() : fineRiga(riga), estendi);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
    }
}
