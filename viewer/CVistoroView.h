// The view of one document: our viewer layer's window, the find block kept between searches, and
// the view's commands.
#pragma once

#include "platform/docview/DocumentView.h"

#include <QPointer>
#include <QWidget>

namespace vistoro
{

class CVistoroDoc;

// The mark of our highlights, named by clearing and stepping too.
inline constexpr quint32 MarcaAnnotazioni = 0x3ADC8;
inline constexpr int ValoreEvidenziazione = 203;
inline constexpr int MaxTestoTrova = 78;
inline constexpr int NessunaAnnotazione = 25;

class CVistoroView : public QWidget
{
    Q_OBJECT

public:
    CVistoroView(CVistoroDoc *doc, QWidget *parent = nullptr);
    CVistoroDoc *document() const { return doc_; }
    docview::DocumentView *viewer() const { return viewer_; }

    // The find block: the last search text (at most 78 characters) and its options.
    struct FindBlock {
        QString text;
        docview::Case matchCase = docview::Case::Ignore;
        docview::Origin origin = docview::Origin::Current;
        docview::Direction direction = docview::Direction::Forward;
    };
    const FindBlock &findBlock() const { return block_; }
    bool found() const { return found_; }

    // The commands.
    void OnEditSelectAll();
    void OnEditCopy();
    bool canCopy() const;
    void OnFilePrint();
    void OnFilePrintSetup();
    void OnEditFind();
    void OnEditFindNext();
    void OnNextAnnotation();
    void OnPrevAnnotation();
    void ClearAnnotations();
    void OnFileClose();
    // The folder of the document becomes the one File Open starts in.
    void SetCurrentDirToDocument();

    // The wrap question: No without asking unless the search ran from the current place.
    bool AskWrapSearch();

private:
    bool sendFind();
    void stepAnnotation(docview::Goto step, int question, docview::Goto restart);

    QPointer<CVistoroDoc> doc_;
    docview::DocumentView *viewer_;
    FindBlock block_;
    bool found_ = false;
};

} // namespace vistoro
