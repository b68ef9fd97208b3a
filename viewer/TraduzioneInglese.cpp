/*
 * Gives the English text for an Italian text of the viewer by looking it up in fixed tables built
 * into the program. The contexts "Vistoro" and "docview" have a table of pairs each, turned into a
 * hash on first use. translate() picks the hash by context and looks the text up by its exact
 * bytes: a hit returns the English text, a miss returns a null string, on which Qt goes on to its
 * next translator and at last to the source text. A miss in one of these two contexts is also kept
 * in mancanti_, which senzaTraduzione() hands out.
 */
#include "viewer/TraduzioneInglese.h"

#include <QHash>

namespace vistoro
{

namespace
{

// One pair of texts. `italiano` is the lookup key and has to equal the source text byte for byte,
// with its "&", "\n", dots and accents: "Trova", "&Trova" and "T&rova..." are three keys, giving
// "Find", "&Find" and "&Find...". A change to an Italian text where it is used needs the same
// change here, or the lookup misses. Texts that are the same in both languages, such as "NUM",
// have a pair too, so that they don't count as missing.
struct Voce {
    const char *italiano;
    const char *inglese;
};

// clang-format off
// The viewer's texts (context "Vistoro"): the string table, the menus, the dialogs.
const Voce kVistoro[] = {
    {"Inizializzazione OLE non riuscita. Assicurarsi che le librerie OLE siano della versione corretta.",
     "OLE initialization failed. Make sure that the OLE libraries are the correct version."},
    {"Velmora Viewer (it)", "Velmora Viewer"},
    {"Il testo specificato non é stato trovato.\n", "The specified text was not found.\n"},
    {"Ricominciare dalla prima?", "Start again from the first one?"},
    {"Ricominciare dall'ultima?", "Start again from the last one?"},
    {"Continuare a cercare dall'inizio?", "Continue searching from the beginning?"},
    {"Continuare a cercare dalla fine?", "Continue searching from the end?"},
    {"Nessun'altra annotazione in questa direzione.\n", "No more annotations in this direction.\n"},
    {"Attenzione", "Warning"},
    {"Vistoro", "Vistoro"},
    {"Pronto", "Ready"},
    {"MA", "CAP"},
    {"NUM", "NUM"},
    {"BS", "SCRL"},
    {"Seleziona il documento nella finestra attiva\nSeleziona tutto", "Select the whole document in the active window\nSelect All"},
    {"Chiede di specificare il testo da trovare\nTrova...", "Ask for the text to find\nFind..."},
    {"Trova il testo specificato\nTrova successivo", "Find the specified text again\nFind Next"},
    {"Visualizza l'annotazione successiva impostata dalla ricerca Full Text di Velmora\nAnnotazione successiva", "Show the next annotation set by Velmora's Full Text search\nNext Annotation"},
    {"Visualizza l'annotazione precedente impostata dalla ricerca Full Text di Velmora\nAnnotazione precedente", "Show the previous annotation set by Velmora's Full Text search\nPrevious Annotation"},
    {"Elimina tutte le annotazioni impostate dalla ricerca Full Text di Velmora\nTogli annotazioni", "Remove every annotation set by Velmora's Full Text search\nClear Annotations"},
    {"Mantiene la finestra sempre in primo piano\nSempre in primo piano", "Keep the window on top of the others\nAlways on Top"},
    {"Chiude tutte le finestre aperte\nChiudi tutte", "Close every open window\nClose All"},
    {"Visualizza informazioni sulle funzioni avanzate del visualizzatore\nCome accedere alle funzioni avanzate...", "Tell how to reach the viewer's advanced functions\nHow to Reach the Advanced Functions..."},
    {"Apre un documento esistente\nApri", "Open an existing document\nOpen"},
    {"Chiude il documento attivo\nChiudi", "Close the active document\nClose"},
    {"Modifica le opzioni della stampante e di stampa\nImposta stampante", "Change the printer and printing options\nPrint Setup"},
    {"Stampa il documento attivo\nStampa", "Print the active document\nPrint"},
    {"Copia la selezione negli Appunti\nCopia", "Copy the selection to the Clipboard\nCopy"},
    {"Dispone le icone nella parte inferiore della finestra\nDisponi icone", "Arrange icons at the bottom of the window\nArrange Icons"},
    {"Dispone le finestre sovrapponendole\nSovrapponi", "Arrange the windows so they overlap\nCascade"},
    {"Dispone le finestre affiancandole\nAffianca", "Arrange the windows side by side\nTile"},
    {"Visualizza informazioni sul programma, il numero di versione e il copyright\nInformazioni su", "Show the program's information, version number and copyright\nAbout"},
    {"Esce dall'applicazione\nEsci", "Quit the application\nExit"},
    {"Mostra o nasconde la barra degli strumenti\nBarra degli strumenti", "Show or hide the toolbar\nToolbar"},
    {"Mostra o nasconde la barra di stato\nBarra di stato", "Show or hide the status bar\nStatus Bar"},
    // Menus 128 and 129.
    {"&File", "&File"},
    {"&Modifica", "&Edit"},
    {"&Visualizza", "&View"},
    {"Fi&nestra", "&Window"},
    {"&?", "&Help"},
    {"&Apri...", "&Open..."},
    {"&Chiudi", "&Close"},
    {"Stam&pa...", "&Print..."},
    {"Imposta s&tampante...", "P&rint Setup..."},
    {"Ultimo file usato", "Recent File"},
    {"&Esci", "E&xit"},
    {"&Copia", "&Copy"},
    {"Seleziona &tutto", "Select &All"},
    {"T&rova...", "&Find..."},
    {"Trova successiv&o", "Find &Next"},
    {"Annotazione &successiva", "Ne&xt Annotation"},
    {"Annotazione &precedente", "&Previous Annotation"},
    {"&Togli annotazioni", "C&lear Annotations"},
    {"Barra degli st&rumenti", "&Toolbar"},
    {"Barra di st&ato", "&Status Bar"},
    {"Sempre in &primo piano", "Always on &Top"},
    {"&Sovrapponi", "&Cascade"},
    {"&Affianca", "&Tile"},
    {"&Disponi icone", "&Arrange Icons"},
    {"&Chiudi tutte", "C&lose All"},
    {"Infor&mazioni su Vistoro...", "&About Vistoro..."},
    {"Come accedere alle funzioni avanzate...", "How to Reach the Advanced Functions..."},
    // File Open.
    {"Apri", "Open"},
    {"Tutti i file (*.*)|*.*", "All files (*.*)|*.*"},
    // The notices, the about box and the find dialog.
    {"Velmora Viewer", "Velmora Viewer"},
    {"Questa applicazione può essere eseguita solo dall'interno di Velmora.", "This application can only be run from inside Velmora."},
    {"É possibile accedere alle funzioni avanzate premendo il pulsante destro del mouse in qualsiasi punto dell'area di visualizzazione del documento.",
     "The advanced functions are reached by pressing the right mouse button anywhere in the document's display area."},
    {"OK", "OK"},
    {"Informazioni su Vistoro", "About Vistoro"},
    {"Vistoro versione %1", "Vistoro version %1"},
    {"Velmora - archivio documentale", "Velmora - document archive"},
    {"Visualizzazione con Qt %1, Poppler %2 e ImageMagick; testo con Xapian %3.", "Shown with Qt %1, Poppler %2 and ImageMagick; text with Xapian %3."},
    {"Trova", "Find"},
    {"Testo da trovare:", "Text to find:"},
    {"Ignora &maiuscole/minuscole", "&Ignore case"},
    {"Ricerca dall'&inizio", "Search from the &beginning"},
    {"Ricerca all'in&dietro", "Search &backwards"},
    {"&Trova", "&Find"},
    {"A&nnulla", "Cancel"},
};

// The document view's display menu (context "docview").
const Voce kDocview[] = {
    {"&Documento", "&Document"},
    {"Pagina &successiva", "&Next Page"},
    {"Pagina &precedente", "&Previous Page"},
    {"P&rima pagina", "&First Page"},
    {"&Ultima pagina", "&Last Page"},
    {"&Ingrandisci", "Zoom &In"},
    {"Ri&duci", "Zoom &Out"},
    {"Adatta alla &larghezza", "Fit &Width"},
    {"Dimensioni &reali", "&Actual Size"},
};
// clang-format on

const QHash<QByteArray, const char *> &tabella(const char *context)
{
    // Takes the array by reference because the two arrays differ in length and a reference keeps
    // the length, which the range loop needs.
    auto fai = [](const auto &voci) {
        QHash<QByteArray, const char *> h;
        for (const Voce &v : voci) {
            // A QByteArray key hashes and compares by content, so a source text at another address
            // still matches. The value stays a plain pointer, which holds because the literals
            // live as long as the program. A key given twice would keep its last English text.
            h.insert(QByteArray(v.italiano), v.inglese);
        }
        return h;
    };
    // The hashes are built once, at the first call for whatever context, and then only read.
    static const QHash<QByteArray, const char *> vistoro = fai(kVistoro);
    static const QHash<QByteArray, const char *> docview = fai(kDocview);
    // Stays empty: translate() takes an empty table as the sign of a context that isn't the
    // viewer's.
    static const QHash<QByteArray, const char *> nessuna;
    // Wrapped so that == below compares the characters; on two const char * it would compare
    // addresses.
    const QByteArrayView c(context);
    return c == "Vistoro" ? vistoro : c == "docview" ? docview : nessuna;
}

} // namespace

// The disambiguation and the count are left unnamed and play no part in the lookup. With context
// "docview", "Ri&duci" gives "Zoom &Out"; with context "Vistoro" the same text misses, is noted
// and gives a null string.
QString TraduzioneInglese::translate(const char *context, const char *sourceText, const char *,
                                     int) const
{
    // An empty text is no missing translation, so it leaves before mancanti_ is touched.
    if (!context || !sourceText || !*sourceText) {
        return {};
    }
    const QHash<QByteArray, const char *> &t = tabella(context);
    // Tested before the lookup so that texts of other contexts don't end up in mancanti_.
    if (t.isEmpty()) {
        return {}; // another context: Qt's own texts and the like
    }
    // value() gives a null pointer for an absent key, so the test is for presence: an English text
    // of "" would count as found and show as empty.
    if (const char *inglese = t.value(QByteArray(sourceText))) {
        return QString::fromUtf8(inglese);
    }
    // The set holds a text once however often it is asked for; it is mutable because translate()
    // is const.
    mancanti_.insert(QString::fromUtf8(sourceText));
    return {};
}

} // namespace vistoro
