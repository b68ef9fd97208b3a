// The explorer's document list: the list query under the filter, filling the list, the item keys,
// the view modes, the selection commands and the find.
#include "explorer/FrmExplorer.h"

#include "common/Date.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "explorer/FrmCerca.h"
#include "explorer/ModelloJet.h"
#include "explorer/Postit.h"
#include "imaging/LEAD.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

const QString kTitolo = QStringLiteral("Velmora");

QString sqlLista(bool conUnita, bool unDocumento)
{
    QString sql = QStringLiteral(
        "SELECT Tdocumenti.coddocumento, Tdocumenti.titolo, TAutori.descrizione, "
        "Tdocumenti.provenienza, Tdocumenti.path, Tdocumenti.dtcreazione, "
        "Tdocumenti.dtdocumento, Tdocumenti.dtultlettura, Ttipodoc.shdescrizione "
        "FROM Tdocumenti INNER JOIN Tnomi ON Tdocumenti.cdprop = Tnomi.cdprop AND "
        "Tdocumenti.tipoprop = Tnomi.tipo INNER JOIN TAutori ON Tdocumenti.cdautore = "
        "TAutori.cdautore INNER JOIN Ttipodoc ON Tdocumenti.tipodocumento = "
        "Ttipodoc.tipodocumento ");
    if (conUnita)
        sql += QStringLiteral("INNER JOIN Tdevice ON Tdocumenti.cdunita = Tdevice.cdunita ");
    if (unDocumento)
        sql += QStringLiteral("WHERE Tdocumenti.coddocumento = ?");
    else
        sql += QStringLiteral("WHERE Tnomi.tipo = ? AND Tnomi.cdprop = ? AND "
                              "Tdocumenti.sottocartella = ?");
    if (conUnita)
        sql += QStringLiteral(" AND Tdocumenti.cdunita = ?");
    return sql;
}

bool collegata(const QString &provenienza)
{
    return provenienza == QLatin1String("LESTE") || provenienza == QLatin1String("LSCAN") ||
           provenienza == QLatin1String("LPRAX");
}

bool spazio(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool ascii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// A text as read (UTF-8) without blanks at its ends, as QString::trimmed gives it: made as it is
// when both its ends are plain characters that are no blank, as most are; trimmed otherwise.
QString testoDa(QByteArrayView utf8)
{
    if (!utf8.isEmpty()) {
        const char a = utf8.front(), z = utf8.back();
        if (spazio(a) || spazio(z) || !ascii(a) || !ascii(z))
            return QString::fromUtf8(utf8).trimmed();
    }
    return QString::fromUtf8(utf8);
}

// The list query's nine columns, each looked up once for a loading: a row's values are read
// through them, never by looking the column up again for each cell. The texts a row does not
// keep whole (its dates, its origin, its path's ending) and those many rows share are read as
// the recordset holds them, without making a value of each.
class ColonneLista
{
public:
    explicit ColonneLista(const db::Recordset &rs) : rs_(rs)
    {
        campi_.reserve(9);
        for (int i = 0; i < 9; ++i)
            campi_.push_back(rs.Fields(i));
    }
    QVariant value(int colonna) const { return campi_[std::size_t(colonna)].Value(); }
    // A column's text in UTF-8, valid until the next read of that column.
    QByteArrayView utf8(int colonna) const { return rs_.textUtf8(colonna); }
    // A text column without blanks at its ends (as QString::trimmed gives it).
    QString testo(int colonna) const { return testoDa(utf8(colonna)); }

private:
    db::Recordset rs_;
    std::vector<db::Field> campi_;
};

// A hash of texts as read, looked up by their bytes without making a key.
struct HashUtf8 {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::string_view vista(QByteArrayView utf8)
{
    return {utf8.data(), std::size_t(utf8.size())};
}

// Values made from texts as read, each made once for a loading and shared by every row whose
// text it is. `colonna` (0 to 2) names which of a row's columns asks: rows read one after the
// other often share a column's text, and a column's text asked for last is answered without a
// look-up.
template <typename Valore> class PerTesto
{
public:
    template <typename Fai> const Valore &operator()(QByteArrayView utf8, int colonna, Fai fai)
    {
        Ultimo &u = ultimi_[std::size_t(colonna)];
        if (u.valore && vista(utf8) == u.chiave)
            return *u.valore;
        auto it = valori_.find(vista(utf8));
        if (it == valori_.end())
            it = valori_.emplace(std::string(vista(utf8)), fai(utf8)).first;
        // The entries stay where they are as others are added: the pointer holds.
        u.chiave = it->first;
        u.valore = &it->second;
        return it->second;
    }

private:
    struct Ultimo {
        std::string chiave;
        const Valore *valore = nullptr;
    };
    std::unordered_map<std::string, Valore, HashUtf8, std::equal_to<>> valori_;
    std::array<Ultimo, 3> ultimi_;
};

// The texts many rows share (an author, a kind of document, an origin), each made once for a
// loading without blanks at its ends.
class TestiRipetuti
{
public:
    const QString &operator()(QByteArrayView utf8, int colonna)
    {
        return testi_(utf8, colonna, testoDa);
    }

private:
    PerTesto<QString> testi_;
};

} // namespace

// The filter's conditions on one row of the list query.
struct FiltroLista {
    ModelloJet titolo, autore, tipo;
    bool titoloSenzaSpazi = false;

    bool corrisponde(const ColonneLista &rs) const
    {
        if (!titolo.vuoto()) {
            QString t = rs.value(1).toString();
            if (titoloSenzaSpazi)
                t = t.trimmed();
            if (!titolo.corrisponde(t))
                return false;
        }
        if (!autore.vuoto() && !autore.corrisponde(rs.value(2).toString()))
            return false;
        if (!tipo.vuoto() && !tipo.corrisponde(rs.value(8).toString()))
            return false;
        return true;
    }
};

namespace
{

// The dates of one loading formatted once each, with their year: a folder's documents share few
// distinct dates, and the rows then share the formatted texts too. A date is looked up by its
// stored text as read.
class DateFormattate
{
public:
    struct Data {
        QString formattata, anno;
    };
    // `colonna` (0 to 2) names which of a row's dates is asked for.
    const Data &operator()(QByteArrayView utf8, int colonna)
    {
        return formattate_(utf8, colonna, [](QByteArrayView testo) {
            const QString data = QString::fromUtf8(testo);
            return Data{Generiche::FormattaData(data, QStringLiteral("/")), data.left(4)};
        });
    }

private:
    PerTesto<Data> formattate_;
};

const QIcon &iconaPosizione(int posizione)
{
    static QHash<int, QIcon> icone;
    auto it = icone.find(posizione);
    if (it == icone.end())
        it = icone.insert(posizione, Postit::Icona(posizione));
    return *it;
}

// One document's row as the list shows it: its seven texts, its code, whether it is a linked copy
// and its icon position.
struct RigaLista {
    static constexpr int kColonne = 7;
    std::array<QString, kColonne> testi;
    std::int32_t codice = 0;
    int posizione = 0;
    bool collegata = false;
};

// One document of the list. Its seven texts, its key ("D" or "L" and the code, UserRole) and its
// icon (and icon position, UserRole + 3) are kept as plain members and handed out on request, so
// that filling a list of thousands builds no per-cell values; whatever is set later on the item
// (a new title, an icon) is kept and shown as on any item. A document has no children: the view
// then asks no item whether it has any when it lays the list out.
class VoceDocumento : public QTreeWidgetItem
{
public:
    static constexpr int kColonne = RigaLista::kColonne;

    explicit VoceDocumento(RigaLista riga)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), testi_(std::move(riga.testi)),
          codice_(riga.codice), posizione_(riga.posizione), collegata_(riga.collegata)
    {
        setFlags(flags() | Qt::ItemNeverHasChildren);
    }

    QVariant data(int column, int role) const override
    {
        if (column >= 0 && column < kColonne && (role == Qt::DisplayRole || role == Qt::EditRole))
            return testi_[std::size_t(column)];
        if (column == 0 &&
            (role == Qt::DecorationRole || role == Qt::UserRole || role == Qt::UserRole + 3)) {
            QVariant impostato = QTreeWidgetItem::data(column, role);
            if (impostato.isValid())
                return impostato;
            if (role == Qt::DecorationRole)
                return iconaPosizione(posizione_);
            if (role == Qt::UserRole)
                return QString((collegata_ ? QLatin1Char('L') : QLatin1Char('D')) +
                               QString::number(codice_));
            return posizione_;
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column >= 0 && column < kColonne && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            QString testo = value.toString();
            if (testo == testi_[std::size_t(column)])
                return;
            testi_[std::size_t(column)] = std::move(testo);
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    QTreeWidgetItem *clone() const override
    {
        auto *copia = new VoceDocumento(RigaLista{testi_, codice_, posizione_, collegata_});
        for (int role : {int(Qt::DecorationRole), int(Qt::UserRole), int(Qt::UserRole + 3)}) {
            const QVariant impostato = QTreeWidgetItem::data(0, role);
            if (impostato.isValid())
                copia->QTreeWidgetItem::setData(0, role, impostato);
        }
        copia->setFlags(flags());
        return copia;
    }

private:
    std::array<QString, kColonne> testi_;
    std::int32_t codice_;
    int posizione_;
    bool collegata_;
};

// The icon goes by the document's origin and the ending of its name alone: no ending the choice
// tells apart is longer than four characters, so the last four (after any trailing blanks) decide,
// and one loading asks the choice once for each pair it meets.
class IconePerFine
{
public:
    // `percorso`: the path as read (UTF-8).
    int operator()(const QString &provenienza, QByteArrayView percorso)
    {
        // The ending is taken from the bytes when its characters are plain and no blank (the
        // path's trailing blanks left out), as most are; otherwise from the path made as text.
        QLatin1String semplice;
        QString fine;
        const bool daiByte = fineSemplice(percorso, semplice);
        if (!daiByte)
            fine = QStringView(QString::fromUtf8(percorso)).trimmed().right(4).toString();
        // A folder's rows mostly come from one origin with one ending: the row before's answer
        // is taken again without making a key.
        if (ultima_ >= 0 && provenienza == ultimaProvenienza_ &&
            (daiByte ? ultimaFine_ == semplice : ultimaFine_ == fine))
            return ultima_;
        if (daiByte)
            fine = QString(semplice);
        const QString chiave = provenienza + QChar(u'\0') + fine;
        auto it = icone_.constFind(chiave);
        if (it == icone_.constEnd())
            it = icone_.insert(chiave, LEAD::IndiceIcona(provenienza, fine));
        ultimaProvenienza_ = provenienza;
        ultimaFine_ = fine;
        ultima_ = *it;
        return ultima_;
    }

private:
    // The last four characters of the path without its trailing blanks (as the path made as
    // text, trimmed, gives them) when each is a plain character and no blank.
    static bool fineSemplice(QByteArrayView percorso, QLatin1String &fine)
    {
        qsizetype n = percorso.size();
        while (n > 0 && spazio(percorso[n - 1]))
            --n;
        const qsizetype inizio = std::max<qsizetype>(n - 4, 0);
        for (qsizetype i = inizio; i < n; ++i)
            if (!ascii(percorso[i]) || spazio(percorso[i]))
                return false;
        fine = QLatin1String(percorso.data() + inizio, n - inizio);
        return true;
    }

    QHash<QString, int> icone_;
    QString ultimaProvenienza_, ultimaFine_;
    int ultima_ = -1;
};

// What one loading keeps from row to row: the formatted dates, the icons, the shared texts.
struct LetturaLista {
    DateFormattate date;
    IconePerFine icona;
    TestiRipetuti ripetuti;
};

RigaLista rigaDa(const ColonneLista &rs, LetturaLista &l)
{
    const QString &provenienza = l.ripetuti(rs.utf8(3), 0);
    const DateFormattate::Data &documento = l.date(rs.utf8(6), 0);
    return RigaLista{{rs.testo(1), l.ripetuti(rs.utf8(8), 1), l.ripetuti(rs.utf8(2), 2),
                      documento.anno, documento.formattata, l.date(rs.utf8(5), 1).formattata,
                      l.date(rs.utf8(7), 2).formattata},
                     rs.value(0).toInt(),
                     l.icona(provenienza, rs.utf8(4)),
                     collegata(provenienza)};
}

QTreeWidgetItem *nuovaVoce(RigaLista riga)
{
    return new VoceDocumento(std::move(riga));
}

// A row's place in the order by title: the title's first eight code units are kept beside it,
// packed into two numbers that compare as the units do, so that most comparisons of the sort are
// decided without reading the titles themselves (texts spread over memory); titles equal in
// those units are compared on from there, as QString compares them.
class PostoRiga
{
public:
    PostoRiga(const QString &titolo, std::uint32_t riga)
        : lunghezza_(std::uint32_t(std::min<qsizetype>(titolo.size(), kTesta))), riga_(riga)
    {
        // Units past the title's end count as 0: a title that ends within them sorts before any
        // longer one with the same start, as it does in QString's order.
        for (qsizetype i = 0; i < qsizetype(lunghezza_); ++i)
            testa_[i / 4] |= std::uint64_t(titolo.at(i).unicode()) << (48 - 16 * (i % 4));
        if (titolo.size() > kTesta)
            lunghezza_ = kTesta + 1;
    }
    std::uint32_t riga() const { return riga_; }

    // `a` before `b` by title (`titoli` gives a row's title).
    template <typename Titoli>
    static bool prima(const PostoRiga &a, const PostoRiga &b, const Titoli &titoli)
    {
        if (a.testa_[0] != b.testa_[0])
            return a.testa_[0] < b.testa_[0];
        if (a.testa_[1] != b.testa_[1])
            return a.testa_[1] < b.testa_[1];
        // The same first units: a title that ends within them comes first; two longer ones go
        // by the rest.
        if (a.lunghezza_ <= kTesta || b.lunghezza_ <= kTesta)
            return a.lunghezza_ < b.lunghezza_;
        return QStringView(titoli(a.riga_)).mid(kTesta) < QStringView(titoli(b.riga_)).mid(kTesta);
    }

private:
    static constexpr qsizetype kTesta = 8;
    std::array<std::uint64_t, 2> testa_{};
    // The title's length up to kTesta, kTesta + 1 for any longer one.
    std::uint32_t lunghezza_;
    std::uint32_t riga_;
};

} // namespace

std::int32_t FrmExplorer::CodiceVoce(const QTreeWidgetItem *voce)
{
    return voce ? VbNumero(voce->data(0, Qt::UserRole).toString().mid(1)) : 0;
}

bool FrmExplorer::VoceCollegata(const QTreeWidgetItem *voce)
{
    return voce && voce->data(0, Qt::UserRole).toString().startsWith(u'L');
}

QTreeWidgetItem *FrmExplorer::VoceDocumento(std::int32_t coddocumento) const
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (CodiceVoce(ListView1->topLevelItem(i)) == coddocumento)
            return ListView1->topLevelItem(i);
    return nullptr;
}

std::vector<std::int32_t> FrmExplorer::DocumentiSelezionati() const
{
    std::vector<std::int32_t> codici;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->isSelected())
            codici.push_back(CodiceVoce(ListView1->topLevelItem(i)));
    return codici;
}

std::int32_t FrmExplorer::DocumentoCorrente() const
{
    return Generiche::CodDocumentoCorrente;
}

void FrmExplorer::SvuotaLista()
{
    ++caricamento_;
    if (ThumbOn)
        PulisciThumbnail();
    ListView1->clear();
    // The list is emptied: no document of it stays current, and it lists no node.
    Generiche::CodDocumentoCorrente = 0;
    UltimoNodo.clear();
}

void FrmExplorer::CaricaLista(const QString &Tipo, const QString &cdprop, std::int32_t SCartella)
{
    const Lavoro lavoro(*this);
    const std::uint64_t questo = ++caricamento_;
    // The click that started this loading asked the one before it to stop; this one starts with
    // no stop request, however it ends (an empty list included).
    Cancella = false;
    FiltroLista filtro;
    if (!FiltroTitolo.trimmed().isEmpty()) {
        filtro.titolo = ModelloJet(FiltroTitolo, false);
        filtro.titoloSenzaSpazi = FiltroTitolo.startsWith(u'*');
    }
    if (!FiltroAutore.trimmed().isEmpty())
        filtro.autore = ModelloJet(FiltroAutore, false);
    if (!FiltroTipoDoc.trimmed().isEmpty())
        filtro.tipo = ModelloJet(FiltroTipoDoc, false);
    QVariantList parametri{Tipo.trimmed(), cdprop.trimmed(), SCartella};
    if (FiltroDevice != 0)
        parametri << FiltroDevice;

    // The rows are read first and the items made afterwards, in the order the list shows them:
    // one item after the other in memory, so that inserting them and laying the list out walk
    // memory in order.
    std::vector<RigaLista> righe;
    LetturaLista lettura;
    auto mostra = [this, &righe](bool ordina) {
        QList<QTreeWidgetItem *> elenco;
        elenco.reserve(qsizetype(righe.size()));
        if (ordina) {
            // Sorted by title before they go into the list: one insertion, no re-sorting of the
            // model (the same order as a click on the title's header gives).
            std::vector<PostoRiga> posti;
            posti.reserve(righe.size());
            for (std::size_t i = 0; i < righe.size(); ++i)
                posti.emplace_back(righe[i].testi[0], std::uint32_t(i));
            const auto titolo = [&righe](std::uint32_t i) -> const QString & {
                return righe[i].testi[0];
            };
            std::stable_sort(posti.begin(), posti.end(),
                             [&titolo](const PostoRiga &a, const PostoRiga &b) {
                                 return PostoRiga::prima(a, b, titolo);
                             });
            for (const PostoRiga &p : posti)
                elenco << nuovaVoce(std::move(righe[p.riga()]));
        } else {
            for (RigaLista &r : righe)
                elenco << nuovaVoce(std::move(r));
        }
        righe.clear();
        ListView1->addTopLevelItems(elenco);
        if (ordina)
            ListView1->header()->setSortIndicator(0, Qt::AscendingOrder);
        ListView1->setUpdatesEnabled(true);
        IconeView1->setUpdatesEnabled(true);
    };
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sqlLista(FiltroDevice != 0, false),
                                                            parametri, db::dbOpenSnapshot);
        if (ThumbOn)
            PulisciThumbnail();
        ListView1->clear();
        Generiche::CodDocumentoCorrente = 0;
        if (rs.EOF_())
            return;
        rs.MoveLast();
        const std::int32_t quante = std::max(rs.RecordCount(), 1);
        Progresso->setValue(0);
        Progresso->setMaximum(quante);
        rs.MoveFirst();
        righe.reserve(std::size_t(quante));
        // The bar moves and the events are seen every few rows: 25 steps over the list (each
        // a repaint of the bar), never fewer than every 50 rows nor more than 1,000 apart, so a
        // click elsewhere is still seen at once.
        const std::int32_t passo = std::clamp(quante / 25, 50, 1000);
        const ColonneLista colonne(rs);
        Pannello1->setText(MainApi::Testo(935));
        ListView1->setUpdatesEnabled(false);
        IconeView1->setUpdatesEnabled(false);
        std::int32_t contati = 0;
        for (; !rs.EOF_(); rs.MoveNext()) {
            bool aggiunta = false;
            if (filtro.corrisponde(colonne)) {
                righe.push_back(rigaDa(colonne, lettura));
                ++contati;
                aggiunta = true;
            }
            if (aggiunta && contati % passo == 0) {
                Progresso->setValue(contati);
                ui::DoEvents();
                if (caricamento_ != questo) {
                    // A newer loading took the list over: this one adds nothing more.
                    return;
                }
            }
            if (Cancella) {
                Cancella = false;
                ui::WaitCursor normale(ui::vbDefault);
                if (ui::MsgBox(MainApi::Testo(936), ui::vbQuestion | ui::vbYesNo, kTitolo) ==
                    ui::vbYes)
                    break;
            }
        }
        mostra(true);
        Cancella = false;
        Pannello2->setText(QStringLiteral("File : ") +
                           QString::number(ListView1->topLevelItemCount()));
        Pannello1->clear();
        {
            // The bar goes back to empty without painting the window at once (a bar's new value
            // repaints it on the spot, and with it everything waiting, the new list too): the
            // list is painted once, with its first document selected, when the events are seen.
            Progresso->setUpdatesEnabled(false);
            Progresso->setValue(0);
            Progresso->setUpdatesEnabled(true);
        }
        if (QTreeWidgetItem *primo = ListView1->topLevelItem(0)) {
            ListView1->setCurrentItem(primo);
            primo->setSelected(true);
            Generiche::CodDocumentoCorrente = CodiceVoce(primo);
        }
        if (ThumbOn)
            MostraThumbnail();
    } catch (const std::exception &e) {
        mostra(false);
        Progresso->setValue(0);
        ui::WaitCursor normale(ui::vbDefault);
        Errori::Mostra(QString::fromUtf8(e.what()), Errori::Descrivi(e).numero, ui::vbOKOnly,
                       kTitolo);
    }
}

bool FrmExplorer::CaricaDocInLista(std::int32_t coddocumento)
{
    const NodoExplorer n = Nodo(NodoSelezionato());
    try {
        QVariantList parametri{coddocumento};
        if (FiltroDevice != 0)
            parametri << FiltroDevice;
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sqlLista(FiltroDevice != 0, true),
                                                            parametri, db::dbOpenSnapshot);
        if (rs.EOF_())
            return false;
        Q_UNUSED(n);
        LetturaLista lettura;
        ListView1->addTopLevelItem(nuovaVoce(rigaDa(ColonneLista(rs), lettura)));
        Progresso->setValue(std::min(Progresso->value() + 1, Progresso->maximum()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// --- View modes ---

void FrmExplorer::CambiaVista(int Tipo)
{
    static const QHash<int, QString> pulsanti = {{0, QStringLiteral("LGICON")},
                                                 {1, QStringLiteral("SMICON")},
                                                 {2, QStringLiteral("LIST")},
                                                 {3, QStringLiteral("DETAIL")},
                                                 {99, QStringLiteral("THUMB")}};
    if (!pulsanti.contains(Tipo))
        return;
    if (QAction *pulsante = Pulsante(pulsanti.value(Tipo)))
        pulsante->setChecked(true);
    modo_ = Tipo;
    auto *pila = qobject_cast<QStackedWidget *>(PctLd->parentWidget());
    if (Tipo == VistaMiniature) {
        pila->setCurrentWidget(PctLd);
        ThumbOn = true;
        MostraThumbnail();
        return;
    }
    ImpostaVista(Tipo);
    pila->setCurrentWidget(Tipo == VistaDettagli ? static_cast<QWidget *>(ListView1)
                                                 : static_cast<QWidget *>(IconeView1));
    ThumbOn = false;
    AbilitaPulsanti(true);
    PulisciThumbnail();
}

void FrmExplorer::ImpostaVista(int Tipo)
{
    switch (Tipo) {
    case VistaIconeGrandi:
        IconeView1->setViewMode(QListView::IconMode);
        IconeView1->setIconSize(QSize(32, 32));
        // One line of title under each icon, cut in the middle when it is longer.
        IconeView1->setGridSize(QSize(180, 64));
        IconeView1->setWordWrap(false);
        IconeView1->setFlow(QListView::LeftToRight);
        IconeView1->setWrapping(true);
        break;
    case VistaIconePiccole:
        IconeView1->setViewMode(QListView::ListMode);
        IconeView1->setIconSize(QSize(16, 16));
        IconeView1->setGridSize(QSize(160, 20));
        IconeView1->setWordWrap(false);
        IconeView1->setFlow(QListView::LeftToRight);
        IconeView1->setWrapping(true);
        break;
    case VistaElenco:
        IconeView1->setViewMode(QListView::ListMode);
        IconeView1->setIconSize(QSize(16, 16));
        IconeView1->setGridSize(QSize(200, 20));
        IconeView1->setWordWrap(false);
        IconeView1->setFlow(QListView::TopToBottom);
        IconeView1->setWrapping(true);
        break;
    default:
        break;
    }
    IconeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    IconeView1->setMovement(QListView::Static);
}

void FrmExplorer::Selezionatutti()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setSelected(true);
}

void FrmExplorer::SelezionaInversa()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *voce = ListView1->topLevelItem(i);
        voce->setSelected(!voce->isSelected());
    }
}

// --- Find ---

void FrmExplorer::TrovaDialogo()
{
    QPointer<FrmCerca> dialogo = ui::Forms::create<FrmCerca>();
    dialogo->Explorer = this;
    dialogo->Show(ui::vbModal);
    if (dialogo && ui::Forms::isLoaded(dialogo))
        ui::Forms::unload(dialogo);
}

void FrmExplorer::TrovaDoc(int, const QString &Testoric, int)
{
    qsizetype inizio = 0;
    while (inizio < Testoric.size() && Testoric.at(inizio) == u' ')
        ++inizio;
    QString modello = Testoric.mid(inizio);
    if (!ParolaIntera)
        modello = QLatin1Char('*') + modello + QLatin1Char('*');
    StringaDaCercare = modello;
    if (PARTENZA == 0)
        PARTENZA = 1;
    const ModelloJet jolly(modello, true);
    const QString maiuscolo = modello.toUpper();
    const ModelloJet jollyMaiuscolo(maiuscolo, true);
    const std::int32_t conta = ListView1->topLevelItemCount();
    for (std::int32_t n = PARTENZA; n <= conta; ++n) {
        QTreeWidgetItem *voce = ListView1->topLevelItem(n - 1);
        const QString t = voce->text(0);
        bool trovato;
        if (Maiuscolo)
            trovato = ParolaIntera ? t == modello : jolly.corrisponde(t);
        else
            trovato =
                ParolaIntera ? t.toUpper() == maiuscolo : jollyMaiuscolo.corrisponde(t.toUpper());
        if (!trovato)
            continue;
        PARTENZA = n + 1;
        ListView1->scrollToItem(voce);
        IconeView1->scrollTo(ListView1->model()->index(n - 1, 0));
        // The title found joins the selection: what was selected before stays selected, and the
        // current document stays as it was until the user's next click on the list.
        voce->setSelected(true);
        ListView1->viewport()->update();
        IconeView1->viewport()->update();
        return;
    }
    ui::MsgBox(MainApi::Testo(526), ui::vbInformation, kTitolo);
    PARTENZA = 0;
}
