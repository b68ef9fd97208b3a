// What the archive's services tell the windows: the archive opened or closed, the catalogue
// changed, the full-text index became (un)available, the protocol settings were loaded. The
// services emit; the explorer, the main window and the protocol code subscribe. Signals are
// delivered at once, on the emitting thread, before the service goes on.
#pragma once

#include <QObject>

class EventiArchivio : public QObject
{
    Q_OBJECT
public:
    static EventiArchivio &istanza();

Q_SIGNALS:
    // The archive is open and its recordsets and work database are ready; emitted at the end of
    // every successful opening.
    void archivioAperto();
    // The archive was closed (or an opening failed and closed what it had opened).
    void archivioChiuso();
    // Folders or subfolders were added, renamed or deleted: trees of the catalogue read it again.
    void catalogoCambiato();
    // Whether the archive's full-text index can be used.
    void fullTextDisponibile(bool disponibile);
    // The protocol register's settings of the open archive were loaded.
    void impostazioniProtocolloCaricate();

private:
    EventiArchivio() = default;
};
