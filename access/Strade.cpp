// The roads out of document access, and its own ends of the desktop roads: the desktop's programs
// and our printing. The shell installs every road (shell/StradeProgramma.cpp).
#include "access/StatoAccesso.h"

#include "access/Stampante.h"
#include "common/Folders.h"
#include "platform/ui/CommonDialog.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>

#include <poppler-qt6.h>

namespace Accesso
{

namespace
{

// The desktop's default program for a type, as a desktop entry name; empty when none.
QString programmaPredefinito(const QString &tipo)
{
    QProcess xdg;
    xdg.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), tipo});
    if (!xdg.waitForFinished(5000) || xdg.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(xdg.readAllStandardOutput()).trimmed();
}

// How printing an outside file went.
enum class Stampa {
    Fatta,     // printed
    Stampante, // the printer could not be used
    Tipo,      // no printing of ours for this file
};

// Prints every page on the program's printer.
template <class Disegna> Stampa stampaPagine(int pagine, Disegna disegna)
{
    if (pagine <= 0)
        return Stampa::Tipo;
    QPrinter &stampante = ui::printer();
    QPainter pittore;
    if (!Generiche::StampanteScelta(stampante) || !pittore.begin(&stampante))
        return Stampa::Stampante;
    for (int i = 0; i < pagine; ++i) {
        if (i > 0)
            stampante.newPage();
        const QImage img = disegna(i, stampante.resolution());
        const QRect area = pittore.viewport();
        QSize misura = img.size();
        misura.scale(area.size(), Qt::KeepAspectRatio);
        pittore.drawImage(QRect(area.topLeft(), misura), img);
    }
    return pittore.end() ? Stampa::Fatta : Stampa::Stampante;
}

// Our own printing of PDF, images and plain text, once.
Stampa stampaUnaVolta(const QString &percorso)
{
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(percorso);
    if (tipo.inherits(QStringLiteral("application/pdf"))) {
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(percorso);
        if (!pdf || pdf->isLocked())
            return Stampa::Tipo;
        return stampaPagine(pdf->numPages(), [&](int i, int dpi) {
            std::unique_ptr<Poppler::Page> pagina = pdf->page(i);
            return pagina ? pagina->renderToImage(dpi, dpi) : QImage();
        });
    }
    if (tipo.name().startsWith(QLatin1String("image/"))) {
        QImageReader lettore(percorso);
        const int pagine = std::max(1, lettore.imageCount());
        return stampaPagine(pagine, [&](int i, int) {
            lettore.jumpToImage(i);
            return lettore.read();
        });
    }
    if (tipo.inherits(QStringLiteral("text/plain"))) {
        QFile file(percorso);
        if (!file.open(QIODevice::ReadOnly))
            return Stampa::Tipo;
        QPrinter &stampante = ui::printer();
        if (!Generiche::StampanteScelta(stampante))
            return Stampa::Stampante;
        const QByteArray dati = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString testo = utf8(dati);
        if (utf8.hasError())
            testo = QStringDecoder(QStringDecoder::Latin1)(dati);
        QTextDocument documento;
        documento.setPlainText(testo);
        documento.print(&stampante);
        return stampante.printerState() == QPrinter::Error ? Stampa::Stampante : Stampa::Fatta;
    }
    return Stampa::Tipo;
}

// 42 printed (or the printer's failure told), 31 no print for this type. A printer that cannot
// be used is named (or said to be missing), and the print dialog offered: another printer, or a
// PDF file, is printed on at once.
int stampa(const QString &percorso)
{
    Stampa esito = stampaUnaVolta(percorso);
    while (esito == Stampa::Stampante && Generiche::OffriStampante())
        esito = stampaUnaVolta(percorso);
    return esito == Stampa::Tipo ? 31 : 42;
}

} // namespace

namespace Scrivania
{

int ShellExecute(const QString &percorso, const QString &verbo)
{
    if (!QFileInfo(percorso).isFile())
        return 2;
    if (verbo == QLatin1String("PRINT"))
        return stampa(percorso);
    const QString tipo = QMimeDatabase().mimeTypeForFile(percorso).name();
    if (programmaPredefinito(tipo).isEmpty())
        return 31;
    // The desktop's opener starts the type's program; it is asked directly (with the path as its
    // one argument), so opening does not depend on the window system plugin, some of which (the
    // offscreen one, say) open nothing.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {percorso}) ? 42 : 31;
}

bool Avvia(const QString &programma, const QStringList &argomenti)
{
    return QProcess::startDetached(programma, argomenti);
}

} // namespace Scrivania

namespace
{
// Made when the program starts, so every road is in StradaBase::tutte() before the shell
// installs them.
Strade stradeAccesso;
} // namespace

Strade &strade()
{
    return stradeAccesso;
}

QString ProgrammaTesto()
{
    // The program of the desktop entry for plain text: the first word of its Exec line.
    const QString voce = programmaPredefinito(QStringLiteral("text/plain"));
    const QString file = voce.isEmpty()
                             ? QString()
                             : QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                      QStringLiteral("applications/") + voce);
    QFile desktop(file);
    if (!file.isEmpty() && desktop.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!desktop.atEnd()) {
            const QString riga = QString::fromUtf8(desktop.readLine()).trimmed();
            if (!riga.startsWith(QLatin1String("Exec=")))
                continue;
            const QStringList parole = QProcess::splitCommand(riga.mid(5));
            if (!parole.isEmpty())
                return parole.first();
        }
    }
    return QStringLiteral("xdg-open");
}

QString VisoreModelli()
{
    return common::programFolder() + QStringLiteral("/kwp/kwp");
}

} // namespace Accesso
