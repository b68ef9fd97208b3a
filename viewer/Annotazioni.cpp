// The marking of full-text hits: the document's list of word numbers, sorted, turned into
// highlights in one forward pass over the document's text.
//
// Words are counted with the full-text engine's own tokenizer over the text the view shows, which
// is the text the indexer read, so a word number of the index is the same word here (numbered from
// 0). A run of more than 255 letters counts as words of 255 letters.
#include "viewer/Annotazioni.h"

#include "platform/fulltext/Tokenizer.h"
#include "platform/ui/Screen.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace vistoro
{

namespace fulltext = velmora::fulltext;

CTextReader::CTextReader(docview::DocumentView *view, qsizetype chunk)
    : view_(view), chunk_(chunk),
      reader_([this](qint64, QStringView, fulltext::WordSpan span) { words_.append(span); })
{
}

bool CTextReader::loadChunk()
{
    const QStringView piece = view_->readText(nextOffset_, chunk_);
    if (piece.isEmpty()) {
        if (!finished_) {
            finished_ = true;
            reader_.finish(); // a word at the very end of the text
        }
        return false;
    }
    nextOffset_ += piece.size();
    reader_.feed(piece);
    return true;
}

qsizetype CTextReader::ReadWord()
{
    while (words_.isEmpty()) {
        if (!loadChunk() && words_.isEmpty()) {
            return 0;
        }
    }
    const fulltext::WordSpan w = words_.takeFirst();
    ++wordsRead_;
    offset_ = w.start + w.length;
    return w.length;
}

bool WordToRange(CTextReader &reader, quint32 word, std::pair<qsizetype, qsizetype> &range)
{
    if (quint64(reader.wordsRead()) > word) {
        return false; // the reader only moves forward: a repeated number finds nothing
    }
    qsizetype length = 0;
    while (quint64(reader.wordsRead()) <= word) {
        length = reader.ReadWord();
        if (length == 0) {
            break;
        }
    }
    if (length == 0) {
        return false;
    }
    range = {reader.offset() - length, reader.offset()};
    return true;
}

bool PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CVistoroApp *app = CVistoroApp::instance();
    return !(app && app->quitRequested());
}

void CVistoroDoc::ApplyAnnotations()
{
    if (!IsAuthorised() || !view_) {
        return;
    }
    CVistoroApp *app = CVistoroApp::instance();
    CMainFrame *main = app ? app->mainFrame() : nullptr;
    docview::DocumentView *viewer = view_->viewer();
    CTextReader reader(viewer);
    std::stable_sort(annotations_.begin(), annotations_.end(),
                     [](qint32 a, qint32 b) { return quint32(a) < quint32(b); });
    if (!frame_ || !frame_->isVisible() || !(main && main->isVisible())) {
        activate();
    }
    QProgressBar *progress = nullptr;
    if (annotations_.size() > 100 && main) {
        progress = new QProgressBar(main->statusBar());
        progress->setObjectName(QStringLiteral("1"));
        progress->setRange(0, int(annotations_.size() % 65536));
        progress->setTextVisible(false);
        main->statusBar()->addWidget(progress, 1);
        progress->show();
    }
    ui::WaitCursor wait;
    marking_ = true;
    for (int i = 0; i < annotations_.size(); ++i) {
        std::pair<qsizetype, qsizetype> range;
        if (!WordToRange(reader, quint32(annotations_[i]), range)) {
            continue;
        }
        viewer->addHighlight(range.first, range.second, MarcaAnnotazioni, ValoreEvidenziazione);
        if (i % 25 == 0) {
            if (progress) {
                progress->setValue(i);
            }
            if (!PumpMessages()) {
                break;
            }
        }
    }
    delete progress;
    if (view_) {
        view_->viewer()->gotoHighlight(docview::Goto::First, MarcaAnnotazioni);
    }
    endMarking();
}

} // namespace vistoro
