// VistaTesto: the text viewer's read-only text box. It keeps the text as one string with an
// index of where each line starts, and lays out and paints only the lines in view, so a file of
// tens of megabytes opens about as fast as it is read and decoded. Fixed-pitch font, no wrapping;
// a selection by mouse or keyboard, copy (Ctrl+C), select all (Ctrl+A) and the find of the
// viewer. Line breaks are CR LF, CR or LF in the text given and LF in the text kept, so a
// position counts every line break as one character.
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
    const QString &toPlainText() const { return testo_; }
    // Puts `dopo` in place of every `prima` (one character for one, so no position moves).
    void sostituisci(QChar prima, QChar dopo);
    qsizetype righe() const { return inizi_.size(); }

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
    qsizetype rigaDi(qsizetype posizione) const;
    qsizetype fineRiga(qsizetype riga) const; // the position of its line break (or the end)
    qsizetype posizioneIn(const QPoint &punto) const;
    void indicizza();
    void aggiornaBarre();
    void mostraCursore();
    void muovi(qsizetype posizione, bool estendi);

    QString testo_;
    QList<qsizetype> inizi_{0};
    qsizetype rigaPiuLunga_ = 0; // characters
    qsizetype ancora_ = 0;
    qsizetype cursore_ = 0;
    int larghezza_ = 1; // one character
    int altezza_ = 1;   // one line
};
