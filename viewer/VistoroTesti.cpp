/*
 * Turns the viewer's numeric resource ids into words: testo() gives the text for the user,
 * nomeComando() the fixed name of a command. testo() finds the Italian text in a constant table
 * and passes it through Qt's translation at the time of the call, so the answer follows the
 * translators installed then. nomeComando() reads a hash of its own and translates nothing. The
 * two cover different ids: ID_FILE_MRU_FILE1 has a name but no text, IDS_ATTENZIONE a text but no
 * name.
 */
#include "viewer/VistoroTesti.h"

#include <QCoreApplication>
#include <QHash>

namespace vistoro
{

namespace
{

// One row of the string table. `testo` stays the Italian literal: QT_TRANSLATE_NOOP only marks it
// for Qt's translation tools and leaves its value alone. The same literal is the key that
// TraduzioneInglese looks up, so both places have to change together. The unnamed namespace keeps
// this Voce apart from the one of another shape in TraduzioneInglese.cpp.
struct Voce {
    int id;
    const char *testo;
};

// clang-format off
const Voce tabella[] = {
    {IDS_OLE_INIT_FAILED, QT_TRANSLATE_NOOP("Vistoro", "Inizializzazione OLE non riuscita. Assicurarsi che le librerie OLE siano della versione corretta.")},
    {IDR_MAINFRAME, QT_TRANSLATE_NOOP("Vistoro", "Velmora Viewer (it)")},
    {IDS_NON_TROVATO, QT_TRANSLATE_NOOP("Vistoro", "Il testo specificato non é stato trovato.\n")},
    {IDS_DALLA_PRIMA, QT_TRANSLATE_NOOP("Vistoro", "Ricominciare dalla prima?")},
    {IDS_DALL_ULTIMA, QT_TRANSLATE_NOOP("Vistoro", "Ricominciare dall'ultima?")},
    {IDS_DALL_INIZIO, QT_TRANSLATE_NOOP("Vistoro", "Continuare a cercare dall'inizio?")},
    {IDS_DALLA_FINE, QT_TRANSLATE_NOOP("Vistoro", "Continuare a cercare dalla fine?")},
    {IDS_NESSUNA_ANNOTAZIONE, QT_TRANSLATE_NOOP("Vistoro", "Nessun'altra annotazione in questa direzione.\n")},
    {IDS_ATTENZIONE, QT_TRANSLATE_NOOP("Vistoro", "Attenzione")},
    {AFX_IDS_APP_TITLE, QT_TRANSLATE_NOOP("Vistoro", "Vistoro")},
    {AFX_IDS_IDLEMESSAGE, QT_TRANSLATE_NOOP("Vistoro", "Pronto")},
    {ID_INDICATOR_CAPS, QT_TRANSLATE_NOOP("Vistoro", "MA")},
    {ID_INDICATOR_NUM, QT_TRANSLATE_NOOP("Vistoro", "NUM")},
    {ID_INDICATOR_SCRL, QT_TRANSLATE_NOOP("Vistoro", "BS")},
    {ID_EDIT_SELECT_ALL, QT_TRANSLATE_NOOP("Vistoro", "Seleziona il documento nella finestra attiva\nSeleziona tutto")},
    {ID_EDIT_FIND, QT_TRANSLATE_NOOP("Vistoro", "Chiede di specificare il testo da trovare\nTrova...")},
    {ID_EDIT_FIND_NEXT, QT_TRANSLATE_NOOP("Vistoro", "Trova il testo specificato\nTrova successivo")},
    {ID_NEXT_ANNOTATION, QT_TRANSLATE_NOOP("Vistoro", "Visualizza l'annotazione successiva impostata dalla ricerca Full Text di Velmora\nAnnotazione successiva")},
    {ID_PREV_ANNOTATION, QT_TRANSLATE_NOOP("Vistoro", "Visualizza l'annotazione precedente impostata dalla ricerca Full Text di Velmora\nAnnotazione precedente")},
    {ID_CLEAR_ANNOTATIONS, QT_TRANSLATE_NOOP("Vistoro", "Elimina tutte le annotazioni impostate dalla ricerca Full Text di Velmora\nTogli annotazioni")},
    {ID_WINDOW_ONTOP, QT_TRANSLATE_NOOP("Vistoro", "Mantiene la finestra sempre in primo piano\nSempre in primo piano")},
    {ID_WINDOW_CLOSE_ALL, QT_TRANSLATE_NOOP("Vistoro", "Chiude tutte le finestre aperte\nChiudi tutte")},
    {ID_HELP_ADVANCED, QT_TRANSLATE_NOOP("Vistoro", "Visualizza informazioni sulle funzioni avanzate del visualizzatore\nCome accedere alle funzioni avanzate...")},
    {ID_FILE_OPEN, QT_TRANSLATE_NOOP("Vistoro", "Apre un documento esistente\nApri")},
    {ID_FILE_CLOSE, QT_TRANSLATE_NOOP("Vistoro", "Chiude il documento attivo\nChiudi")},
    {ID_FILE_PRINT_SETUP, QT_TRANSLATE_NOOP("Vistoro", "Modifica le opzioni della stampante e di stampa\nImposta stampante")},
    {ID_FILE_PRINT, QT_TRANSLATE_NOOP("Vistoro", "Stampa il documento attivo\nStampa")},
    {ID_EDIT_COPY, QT_TRANSLATE_NOOP("Vistoro", "Copia la selezione negli Appunti\nCopia")},
    {ID_WINDOW_ARRANGE, QT_TRANSLATE_NOOP("Vistoro", "Dispone le icone nella parte inferiore della finestra\nDisponi icone")},
    {ID_WINDOW_CASCADE, QT_TRANSLATE_NOOP("Vistoro", "Dispone le finestre sovrapponendole\nSovrapponi")},
    {ID_WINDOW_TILE_HORZ, QT_TRANSLATE_NOOP("Vistoro", "Dispone le finestre affiancandole\nAffianca")},
    {ID_APP_ABOUT, QT_TRANSLATE_NOOP("Vistoro", "Visualizza informazioni sul programma, il numero di versione e il copyright\nInformazioni su")},
    {ID_APP_EXIT, QT_TRANSLATE_NOOP("Vistoro", "Esce dall'applicazione\nEsci")},
    {ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("Vistoro", "Mostra o nasconde la barra degli strumenti\nBarra degli strumenti")},
    {ID_VIEW_STATUS_BAR, QT_TRANSLATE_NOOP("Vistoro", "Mostra o nasconde la barra di stato\nBarra di stato")},
};
// clang-format on

} // namespace

// Walks the table from the top and takes the first row with the id. testo(ID_EDIT_FIND) gives
// "Chiede di specificare il testo da trovare\nTrova...", or "Ask for the text to find\nFind..."
// with TraduzioneInglese installed; the split at "\n" is left to the caller.
QString testo(int id)
{
    for (const Voce &v : tabella) {
        if (v.id == id) {
            // The context has to be the "Vistoro" of the rows above, since a text is looked up
            // within its context. When no translator knows the text, Qt returns the Italian one.
            return QCoreApplication::translate("Vistoro", v.testo);
        }
    }
    // ID_FILE_MRU_FILE1 (57616) ends here too, as it has no row.
    return {};
}

// The names don't pass through the translators, so an action keeps its objectName in whatever
// language the program speaks.
QString nomeComando(int id)
{
    // Filled at the first call and kept. A command added to Comando needs its line here, or it is
    // named by its number.
    static const QHash<int, QString> nomi = {
        {ID_EDIT_SELECT_ALL, QStringLiteral("ID_EDIT_SELECT_ALL")},
        {ID_EDIT_FIND, QStringLiteral("ID_EDIT_FIND")},
        {ID_EDIT_FIND_NEXT, QStringLiteral("ID_EDIT_FIND_NEXT")},
        {ID_NEXT_ANNOTATION, QStringLiteral("ID_NEXT_ANNOTATION")},
        {ID_PREV_ANNOTATION, QStringLiteral("ID_PREV_ANNOTATION")},
        {ID_CLEAR_ANNOTATIONS, QStringLiteral("ID_CLEAR_ANNOTATIONS")},
        {ID_WINDOW_ONTOP, QStringLiteral("ID_WINDOW_ONTOP")},
        {ID_WINDOW_CLOSE_ALL, QStringLiteral("ID_WINDOW_CLOSE_ALL")},
        {ID_HELP_ADVANCED, QStringLiteral("ID_HELP_ADVANCED")},
        {ID_FILE_OPEN, QStringLiteral("ID_FILE_OPEN")},
        {ID_FILE_CLOSE, QStringLiteral("ID_FILE_CLOSE")},
        {ID_FILE_PRINT_SETUP, QStringLiteral("ID_FILE_PRINT_SETUP")},
        {ID_FILE_PRINT, QStringLiteral("ID_FILE_PRINT")},
        {ID_FILE_MRU_FILE1, QStringLiteral("ID_FILE_MRU_FILE1")},
        {ID_EDIT_COPY, QStringLiteral("ID_EDIT_COPY")},
        {ID_WINDOW_ARRANGE, QStringLiteral("ID_WINDOW_ARRANGE")},
        {ID_WINDOW_CASCADE, QStringLiteral("ID_WINDOW_CASCADE")},
        {ID_WINDOW_TILE_HORZ, QStringLiteral("ID_WINDOW_TILE_HORZ")},
        {ID_APP_ABOUT, QStringLiteral("ID_APP_ABOUT")},
        {ID_APP_EXIT, QStringLiteral("ID_APP_EXIT")},
        {ID_VIEW_TOOLBAR, QStringLiteral("ID_VIEW_TOOLBAR")},
        {ID_VIEW_STATUS_BAR, QStringLiteral("ID_VIEW_STATUS_BAR")},
    };
    // An id without a line gives its number in decimal, 130 giving "130", so the result is never
    // empty.
    return nomi.value(id, QString::number(id));
}

} // namespace vistoro
