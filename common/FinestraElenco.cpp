/*
 * Builds the grid and the sort caption that list windows share, and supplies functions that act on
 * them and on filters. The functions find the two widgets by object name in whatever window they
 * are given, so the names set in the constructor and the names looked up must stay the same. A
 * search text becomes a filter in FiltroIniziaCon, and SqlFiltro turns a filter into an SQL
 * condition plus its bound values.
 */
#include "common/FinestraElenco.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <exception>

FinestraElenco::FinestraElenco() : ui::Form(ui::FormKind::Dialog)
{
    DbNominativi = new QTableView(this);
    DbNominativi->setObjectName(QStringLiteral("DbNominativi"));
    PnlDesOrdinamento = new QLabel(this);
    PnlDesOrdinamento->setObjectName(QStringLiteral("PnlDesOrdinamento"));
}

namespace Generiche
{

void ImpostaDesOrdinamento(const QString &Testo, QWidget *Finestra)
{
    if (!Finestra)
        return;
    if (auto *pannello = Finestra->findChild<QLabel *>(QStringLiteral("PnlDesOrdinamento")))
        pannello->setText(Testo);
}

void SelezionaRigaGriglia(QWidget *Finestra)
{
    try {
        auto *griglia =
            Finestra ? Finestra->findChild<QTableView *>(QStringLiteral("DbNominativi")) : nullptr;
        if (!griglia || !griglia->selectionModel())
            return;
        const QModelIndex corrente = griglia->currentIndex();
        if (!corrente.isValid())
            return;
        griglia->selectionModel()->select(corrente, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    } catch (const std::exception &) {
        // Selecting the current row only paints it: a grid that is going away needs nothing.
    }
}

Filtro FiltroIniziaCon(const QString &Campo, const QString &Testo)
{
    const QString testo = Testo.trimmed();
    if (testo.isEmpty())
        return {};
    return {Condizione{Campo, Condizione::IniziaCon, testo}};
}

namespace
{

// The text as a LIKE pattern that matches it literally, followed by the any-characters wildcard.
QString inizioLetterale(const QString &testo)
{
    QString out;
    out.reserve(testo.size() + 1);
    for (const QChar c : testo) {
        // The backslash is escaped too, because SqlFiltro declares it as the ESCAPE character:
        // "5%_a" becomes "5\%\_a%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('%');
}

} // namespace

QString SqlFiltro(const Filtro &Filtro, const QStringList &Campi, QVariantList &Parametri)
{
    QStringList parti;
    QVariantList valori;
    for (const Condizione &c : Filtro) {
        qsizetype trovato = -1;
        for (qsizetype k = 0; k < Campi.size(); ++k)
            if (Campi[k].compare(c.Campo, Qt::CaseInsensitive) == 0)
                trovato = k;
        // Parametri must stay untouched on this path: "0 = 1" has no placeholder, so the values
        // gathered so far are dropped with the local list.
        if (trovato < 0)
            return QStringLiteral("0 = 1");
        // The spelling from Campi goes into the SQL, not the one the condition brought.
        const QString &campo = Campi[trovato];
        switch (c.Op) {
        case Condizione::IniziaCon:
            parti << campo + QStringLiteral(" LIKE ? ESCAPE '\\'");
            valori << inizioLetterale(c.Valore.toString());
            break;
        case Condizione::Uguale:
            parti << campo + QStringLiteral(" = ?");
            valori << c.Valore;
            break;
        case Condizione::AlmenoNumero:
            parti << campo + QStringLiteral(" >= ?");
            valori << c.Valore;
            break;
        }
    }
    // One value was added with each "?", so both lists keep the same order; values for
    // placeholders earlier in the caller's statement must already be in Parametri.
    Parametri << valori;
    return parti.join(QStringLiteral(" AND "));
}

} // namespace Generiche
