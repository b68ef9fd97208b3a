// The commands that the main window's menus and toolbar pass to the active child window. A window
// offers a set of them by implementing its interface; the main window finds it with dynamic_cast,
// so a command a window must have and lacks is a compile error, and a window without the set is
// left alone.
#pragma once

#include <QString>

#include <cstdint>

// A list of documents (the explorer's list, a result window).
class ComandiElenco
{
public:
    virtual ~ComandiElenco() = default;
    virtual void Selezionatutti() = 0;
    virtual void SelezionaInversa() = 0;
    // Large icons 0, small icons 1, list 2, details 3, thumbnails 99.
    virtual void CambiaVista(int Tipo) = 0;
    // Reads its documents again.
    virtual void Aggiorna() = 0;
    // The code of the document selected, 0 when none.
    virtual std::int32_t DocumentoCorrente() const = 0;
};

// A window that shows one page of a file of several.
class ComandiPagina
{
public:
    virtual ~ComandiPagina() = default;
    // One page forward (back), never past the last page (below page 1).
    virtual void AvanzaPagina() = 0;
    virtual void IndietraPagina() = 0;
    // Shows page `Pagina`, clamped to the file's pages and written back.
    virtual void VaiAPagina(long &Pagina) = 0;
};

// A window that shows the result of a search (the result grid, the result tree). Viewing one of
// its documents marks the hits of the search's full-text criterion.
class RisultatoRicerca
{
public:
    virtual ~RisultatoRicerca() = default;
    // The full-text criterion of the search that made the result; empty when it had none.
    virtual QString CriterioRisultato() const = 0;
};
