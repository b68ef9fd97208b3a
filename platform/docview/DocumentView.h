// Our viewer layer: a scrolling view of one document's pages (PDF, raster images with all their
// pages, text), opened at their actual size or, where they are wider than the view, fitted to its
// width until the user zooms, with select all and copy, find, print and print setup, a display menu
// of its own (pages and zoom), highlights in groups marked by a number, stepping between them, the
// document's text in reading order with the place of every character, and links to other local
// documents.
//
// The view never starts a program nor opens a web address: a link to a local file that the view
// can show is handed to its owner (openDocumentRequested), who opens it in a new window.
#pragma once

#include "platform/docview/DocSource.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <memory>

class QMenu;
class QPrinter;

namespace docview
{

enum class Case { Match = 1, Ignore = 2 };
enum class Origin { Start = 1, End = 2, Current = 4 };
enum class Direction { Forward = 1, Backward = 2 };
enum class Goto { First = 0x2001, Last = 0x2002, Previous = 0x2003, Next = 0x2004 };

struct FindOptions {
    QString text;
    Case matchCase = Case::Ignore;
    Origin origin = Origin::Current;
    Direction direction = Direction::Forward;
};

// The display menu's commands, counted from the menu base.
enum DisplayCommand {
    NextPage,
    PreviousPage,
    FirstPage,
    LastPage,
    ZoomIn,
    ZoomOut,
    FitWidth,
    ActualSize,
    DisplayCommandCount
};

class DocumentView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit DocumentView(QWidget *parent = nullptr);
    ~DocumentView() override;

    // ---- the file
    // Opens a file in place of the one shown; false (the view left empty) when it cannot be shown.
    bool openFile(const QString &path);
    void closeFile();
    bool isOpen() const { return source_ != nullptr; }
    QString filePath() const { return path_; }
    QString errorText() const { return error_; }
    int pageCount() const;
    int currentPage() const; // the page at the top of the view, from 0
    double zoom() const { return scale_; }

    // ---- text and places
    // The document's text in reading order (empty for images); chunks of it from `offset`, for
    // which a PDF is read only as far as the chunk reaches.
    const QString &text() const;
    QStringView readText(qsizetype offset, qsizetype maxLength) const;
    // The page and rectangle, in points, of the character at `offset`.
    bool characterPlace(qsizetype offset, int &page, QRectF &rect) const;

    // ---- selection
    void selectAll();
    bool canCopy() const { return selEnd_ > selStart_; }
    void copy() const;
    QString selectedText() const;
    void setSelection(qsizetype start, qsizetype end);
    qsizetype selectionStart() const { return selStart_; }
    qsizetype selectionEnd() const { return selEnd_; }

    // ---- find: true when found; the text found is selected and brought into view
    bool find(const FindOptions &options);
    // The next match of the last find, from the current selection on.
    bool findNext();

    // ---- highlights: ranges [start, end) of the text, each carrying a mark
    void addHighlight(qsizetype start, qsizetype end, quint32 mark, int display = 203);
    void clearHighlights(quint32 mark);
    int highlightCount(quint32 mark) const;
    // Moves to a highlight of `mark` and brings it into view; false when there is none that way.
    bool gotoHighlight(Goto where, quint32 mark);
    // The range of the current highlight (start -1 when none).
    std::pair<qsizetype, qsizetype> currentHighlight() const;

    // ---- printing
    // Prints the pages the printer asks for (all when it names none).
    void print(QPrinter &printer);
    // The printer the view's Print uses; Print Setup changes it.
    QPrinter &printer();

    // ---- the display menu
    // Commands are numbered from the base (36000 unless set).
    void setMenuBase(int base);
    int menuBase() const { return menuBase_; }
    // The menu offered for the document shown; null when no document is shown.
    QMenu *displayMenu() const;
    QString displayMenuCaption() const;
    void menuCommand(int id);
    void setZoom(double scale);
    void goToPage(int page);

Q_SIGNALS:
    void displayMenuChanged();
    void openDocumentRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Highlight {
        qsizetype start, end;
        quint32 mark;
        int display;
    };

    void layoutPages();
    double fittedScale() const;      // actual size, or less where that fits the pages' width
    QRectF pageRect(int page) const; // in content pixels
    QPointF contentOrigin() const;   // where the content's top left is in the viewport
    QList<QRectF> rangeRects(qsizetype start, qsizetype end) const; // content pixels
    void ensureVisible(qsizetype start, qsizetype end);
    QString linkAt(const QPoint &viewportPos) const;
    void buildMenu();

    std::unique_ptr<Source> source_;
    QString path_;
    QString error_;
    double scale_ = 96.0 / 72.0;
    bool fit_ = true;     // the scale follows the view's width until the user zooms
    QList<QRectF> pages_; // at scale 1, stacked
    QSizeF contentSize_;
    QHash<int, QImage> cache_;
    qsizetype selStart_ = 0, selEnd_ = 0;
    FindOptions last_;
    QList<Highlight> highlights_; // in order of start
    int current_ = -1;
    int menuBase_ = 36000;
    QPointer<QMenu> menu_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace docview
