// VistaTesto: the text viewer's read-only text box. It keeps the file's bytes as they were read
// with an index of where each line starts (in bytes and in characters), built in one pass over
// the bytes, and decodes and paints only the lines in view, so a file of tens of megabytes opens
// in about the time it takes to read it. Fixed-pitch font, no wrapping; a selection by mouse or
// keyboard, copy (Ctrl+C), select all (Ctrl+A) and the find of the viewer, which decodes the text
// a block at a time. Line breaks are CR LF, CR or LF in the text given and LF in the text kept,
// so a position counts every line break as one character; positions count UTF-16 units, as a
// QString of the whole text would.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QTextDocument>

class VistaTesto : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit VistaTesto(QWidget *parent = nullptr);

    void setPlainText(const QString &testo);
    // The bytes of a text file as they are on disk, read as decodePlainText reads them: with a
    // byte-order mark by it, else UTF-8 when they are well-formed UTF-8, else Windows-1252.
    void setBytes(QByteArray byte);
    // The whole text, or `n` characters of it from `da` (clamped to the text).
    QString toPlainText() const { return testo(0, dimensione_); }
    QString testo(qsizetype da, qsizetype n) const;
    qsizetype dimensione() const { return dimensione_; }
    qsizetype righe() const { return inizi_.size(); }

    // True while the text holds a form feed (character 12).
    bool haSaltiPagina() const { return !salti_.isEmpty(); }
    // Turns every form feed into a line feed (one character for one, so no position moves).
    void saltiPaginaACapo();

    // The selection runs between the anchor and the cursor, in either order.
    bool hasSelection() const { return ancora_ != cursore_; }
    qsizetype selectionStart() const { return qMin(ancora_, cursore_); }
    qsizetype selectionEnd() const { return qMax(ancora_, cursore_); }
    QString selectedText() const;
    qsizetype cursorPosition() const { return cursore_; }
    // Selects from `inizio` to `fine` (the cursor at `fine`), clamped to the text; shows it.
    void setSelection(qsizetype inizio, qsizetype fine);
    void clearSelection();

    // Finds `testo` from position `da` to the end, never wrapping; case is ignored unless
    // FindCaseSensitively; FindWholeWords takes only a match with no letter or digit on
    // either side. Selects the match and returns its position, -1 when there is none.
    qsizetype find(const QString &testo, qsizetype da, QTextDocument::FindFlags flags = {});

    void copy() const;
    void selectAll();

protected:
    bool event(QEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void changeEvent(QEvent *) override;

private:
    // How the bytes are decoded. Ascii and Windows1252 give one character per byte.
    enum class Codifica { Ascii, Windows1252, Utf8 };

    qsizetype rigaDi(qsizetype posizione) const;
    qsizetype fineRiga(qsizetype riga) const; // the position of its line break (or the end)
    qsizetype fineByte(qsizetype riga) const; // the byte of its line break (or the end)
    // `n` characters of line `riga` from its character `colonna` (all within the line).
    QString caratteri(qsizetype riga, qsizetype colonna, qsizetype n) const;
    QString decodifica(qsizetype da, qsizetype a) const; // the bytes [da, a) of one line
    QChar carattere(qsizetype posizione) const;          // a null QChar outside the text
    qsizetype posizioneIn(const QPoint &punto) const;
    bool indicizza();                                 // true when a byte is above 127
    qsizetype unita(qsizetype da, qsizetype a) const; // UTF-16 units of the bytes [da, a)
    void contaUtf8();
    void misuraRighe();
    void aggiornaBarre();
    void mostraCursore();
    void muovi(qsizetype posizione, bool estendi);

    QByteArray byte_;
    Codifica codifica_ = Codifica::Ascii;
    QList<qsizetype> inizi_{0};               // characters
    QList<qsizetype> inizioByte_{0};          // bytes
    QList<qsizetype> salti_;                  // the bytes that hold a form feed, in order
    qsizetype dimensione_ = 0;                // characters
    mutable qsizetype rigaDecodificata_ = -1; // of a UTF-8 text, the line last decoded whole
    mutable QString decodificata_;
    qsizetype rigaPiuLunga_ = 0; // characters
    qsizetype ancora_ = 0;
    qsizetype cursore_ = 0;
    qreal larghezza_ = 1; // one character
    int altezza_ = 1;     // one line
};
