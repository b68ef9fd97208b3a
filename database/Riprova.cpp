#include "database/Riprova.h"

#include "common/MainApi.h"
#include "database/MainDb.h"
#include "database/Registro.h"
#include "database/Strade.h"
#include "platform/ui/Dialogs.h"

#include <QList>
#include <QScopeGuard>

#include <utility>

namespace Generiche
{

namespace
{
int unitaInCorso = 0; // units running now, outer and inner

struct Avviso {
    QString testo;
    int pulsanti;
    QString titolo;
    int numero;
    std::source_location dove;
};

void mostra(const Avviso &a)
{
    if (a.numero != 0)
        MainDb::MostraErrore(a.testo, a.numero, a.pulsanti, a.titolo, a.dove);
    else
        MainDb::Chiedi(a.testo, a.pulsanti, a.titolo);
}
QList<Avviso> &avvisiDifferiti()
{
    static QList<Avviso> lista;
    return lista;
}

void mostraAvvisi()
{
    const QList<Avviso> avvisi = std::exchange(avvisiDifferiti(), {});
    for (const Avviso &a : avvisi)
        mostra(a);
}
} // namespace

void Avvisa(const QString &Testo, int Pulsanti, const QString &Titolo, int Numero,
            std::source_location Dove)
{
    const Avviso a{Testo, Pulsanti, Titolo, Numero, Dove};
    if (unitaInCorso > 0)
        avvisiDifferiti().append(a);
    else
        mostra(a);
}

bool ErroreDiBlocco(int NumeroErrore)
{
    return NumeroErrore == 3186 || NumeroErrore == 3197 || NumeroErrore == 3260;
}

bool RiprovaSeBloccato(int NumeroErrore)
{
    if (!ErroreDiBlocco(NumeroErrore))
        return false;
    const QString text = MainApi::Testo(694) + QString::number(NumeroErrore) + QLatin1Char(')');
    return MainDb::Chiedi(text, ui::vbYesNo) == ui::vbYes;
}

bool ConflittoDellUnita(const std::exception &e)
{
    return unitaInCorso > 0 && ErroreDiBlocco(db::errorInfo(e).number);
}

EsitoUnita RiprovaSeBloccato(const std::function<bool()> &Unita, db::ErrorInfo *Errore)
{
    struct InCorso {
        InCorso() { ++unitaInCorso; }
        ~InCorso() { --unitaInCorso; }
    };
    // Inside another unit a conflict goes on to it; inside a caller's own transaction nothing
    // may be asked (the caller's locks would be held while the question waits): the conflict is
    // an error like any other.
    const bool dentroUnita = unitaInCorso > 0;
    bool inTransazione = false;
    try {
        inTransazione =
            !MainDb::SpazioLavoro.isNothing() && MainDb::SpazioLavoro.TransactionLevel() > 0;
    } catch (const std::exception &e) {
        // No workspace to ask: the unit is taken as outside any transaction of the caller's.
        qCInfo(lcDatabase) << "transaction level unknown, error" << db::errorInfo(e).number;
    }
    // The outermost unit shows the messages its services kept, once its transaction has ended.
    const auto avvisi = qScopeGuard([&] {
        if (!dentroUnita)
            mostraAvvisi();
    });
    for (;;) {
        db::ErrorInfo errore;
        try {
            InCorso inCorso;
            db::Transaction t(MainDb::SpazioLavoro);
            if (!Unita())
                return EsitoUnita::Rifiutato;
            t.commit();
            return EsitoUnita::Fatto;
        } catch (const std::exception &e) {
            errore = db::errorInfo(e);
            if (dentroUnita && ErroreDiBlocco(errore.number))
                throw; // the outer unit rolls back and asks
        }
        // The transaction scope has rolled everything back: the question waits with nothing held.
        if (ErroreDiBlocco(errore.number) && !dentroUnita)
            avvisiDifferiti().clear();
        if (!inTransazione && ErroreDiBlocco(errore.number) && RiprovaSeBloccato(errore.number))
            continue;
        if (Errore)
            *Errore = errore;
        return EsitoUnita::Errore;
    }
}

} // namespace Generiche
