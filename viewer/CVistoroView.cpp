/*
 * Hosts the viewer widget of one document and turns the window's commands into calls on it.
 * Searches share block_: the find dialog fills it, sendFind() hands it over whole, and
 * AskWrapSearch() moves its origin when a search from the current place finds nothing. Stepping
 * and clearing name highlights by the same mark, so they must keep using one value. Clearing goes
 * through the document's whenIdle(), so that it does not cut into a running marking.
 */
#include "viewer/CVistoroView.h"

#include "platform/ui/Constants.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"
#include "viewer/CChildFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/Dialoghi.h"
#include "viewer/VistoroTesti.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace vistoro
{

CVistoroView::CVistoroView(CVistoroDoc *doc, QWidget *parent) : QWidget(parent), doc_(doc)
{
    setObjectName(QStringLiteral("CVistoroView"));
    viewer_ = new docview::DocumentView(this);
    viewer_->setObjectName(QStringLiteral("SCCVIEWER"));
    viewer_->setMenuBase(36000);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);
    connect(viewer_, &docview::DocumentView::displayMenuChanged, this, [this] {
        // The parent is looked up when the signal arrives, not captured at construction, and a
        // parent that is not a CChildFrame is passed over.
        if (auto *frame = qobject_cast<CChildFrame *>(parentWidget())) {
            frame->OnDisplayMenuChanged();
        }
    });
    // A link to another local file the viewer can show opens it in a new window.
    connect(viewer_, &docview::DocumentView::openDocumentRequested, this, [](const QString &path) {
        if (CVistoroApp *app = CVistoroApp::instance()) {
            app->openDocumentFile(path);
        }
    });
}

void CVistoroView::OnEditSelectAll()
{
    viewer_->selectAll();
}

void CVistoroView::OnEditCopy()
{
    viewer_->copy();
}

bool CVistoroView::canCopy() const
{
    return viewer_->canCopy();
}

void CVistoroView::OnFilePrint()
{
    QPrinter &printer = viewer_->printer();
    ui::PrinterRequest request;
    request.min = 1;
    // The upper limit is kept at 1 or more, so a document with no pages still offers the range 1
    // to 1 and not one that ends before it starts.
    request.max = std::max(1, viewer_->pageCount());
    const ui::PrinterAnswer a = ui::interaction().printerDialog(request);
    if (!a.accepted) {
        return;
    }
    printer.setCopyCount(a.copies);
    printer.setPageOrientation(a.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (a.pageRange) {
        printer.setFromTo(a.fromPage, a.toPage);
    } else {
        // In Qt 0, 0 means the whole document. The printer belongs to the viewer and outlives this
        // call, so without the reset a range such as 3 to 5 from an earlier print would still
        // apply.
        printer.setFromTo(0, 0);
    }
    viewer_->print(printer);
}

void CVistoroView::OnFilePrintSetup()
{
    // The same printer object that OnFilePrint() uses, so what is set in the page dialog is still
    // there at the next print.
    QPrinter *printer = &viewer_->printer();
    QWidget *parent = window();
    ui::AskCustom(QStringLiteral("QPageSetupDialog"), QString(), QString(), [printer, parent] {
        QPageSetupDialog dlg(printer, parent);
        return QVariant(dlg.exec());
    });
}

// ---- find ---------------------------------------------------------------------------------------

bool CVistoroView::sendFind()
{
    return viewer_->find({block_.text, block_.matchCase, block_.origin, block_.direction});
}

void CVistoroView::OnEditFind()
{
    // The dialog works with three yes/no boxes, so the block's enums are turned into booleans here
    // and back again below. Origin::End has no box of its own and shows as "from the start"
    // unticked.
    const FindValues shown{block_.text, block_.matchCase == docview::Case::Ignore,
                           block_.origin == docview::Origin::Start,
                           block_.direction == docview::Direction::Backward};
    QWidget *parent = window();
    const QVariant answer =
        ui::AskCustom(QStringLiteral("CFindDlg"), QCoreApplication::translate("Vistoro", "Trova"),
                      shown.text, [shown, parent] {
                          CFindDlg dlg(shown, parent);
                          if (dlg.exec() != QDialog::Accepted) {
                              // An empty answer stands for Cancel: toMap() makes an empty map of
                              // it, the text comes out empty and the function returns with the
                              // block as it was. Confirming with no text ends the same way.
                              return QVariant();
                          }
                          const FindValues v = dlg.values();
                          return QVariant(QVariantMap{{QStringLiteral("text"), v.text},
                                                      {QStringLiteral("ignoreCase"), v.ignoreCase},
                                                      {QStringLiteral("fromStart"), v.fromStart},
                                                      {QStringLiteral("backward"), v.backward}});
                      });
    const QVariantMap v = answer.toMap();
    const QString text = v.value(QStringLiteral("text")).toString();
    if (text.isEmpty()) {
        return;
    }
    block_.matchCase = v.value(QStringLiteral("ignoreCase")).toBool() ? docview::Case::Ignore
                                                                      : docview::Case::Match;
    block_.origin = v.value(QStringLiteral("fromStart")).toBool() ? docview::Origin::Start
                                                                  : docview::Origin::Current;
    block_.direction = v.value(QStringLiteral("backward")).toBool() ? docview::Direction::Backward
                                                                    : docview::Direction::Forward;
    // Longer input is cut without notice: of 100 characters typed, the first 78 are searched for
    // and shown the next time the dialog opens.
    block_.text = text.left(MaxTestoTrova);
    found_ = sendFind();
    // AskWrapSearch() has already moved the origin when it returns true, so the same block sent
    // again covers the document from its other end.
    if (!found_ && AskWrapSearch()) {
        found_ = sendFind();
    }
    if (!found_) {
        ui::MsgBox(testo(IDS_NON_TROVATO), ui::vbOKOnly + ui::vbExclamation, testo(IDS_ATTENZIONE));
    }
}

void CVistoroView::OnEditFindNext()
{
    // Continues the viewer's own search. Only the wrapped retry sends the block again, since that
    // needs the new origin.
    found_ = viewer_->findNext();
    if (!found_ && AskWrapSearch()) {
        found_ = sendFind();
    }
    if (!found_) {
        ui::MsgBox(testo(IDS_NON_TROVATO), ui::vbOKOnly + ui::vbExclamation, testo(IDS_ATTENZIONE));
    }
}

bool CVistoroView::AskWrapSearch()
{
    // A search that began at either end has nothing left to wrap to. This also stops a second
    // question after a wrap, because the origin is no longer Current.
    if (block_.origin != docview::Origin::Current) {
        return false;
    }
    const bool forward = block_.direction == docview::Direction::Forward;
    // Forward restarts at the top, backward at the bottom. The move is made before the question,
    // so it remains after a No as well, until OnEditFind() sets the origin afresh.
    block_.origin = forward ? docview::Origin::Start : docview::Origin::End;
    const QString question =
        testo(IDS_NON_TROVATO) + testo(forward ? IDS_DALL_INIZIO : IDS_DALLA_FINE);
    return ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, testo(IDS_ATTENZIONE)) == ui::vbYes;
}

// ---- annotations --------------------------------------------------------------------------------

void CVistoroView::stepAnnotation(docview::Goto step, int question, docview::Goto restart)
{
    if (viewer_->gotoHighlight(step, MarcaAnnotazioni)) {
        return;
    }
    // No highlight that way (the library's answer 25).
    const QString text = testo(IDS_NESSUNA_ANNOTAZIONE) + testo(question);
    if (ui::MsgBox(text, ui::vbYesNo + ui::vbQuestion, testo(IDS_ATTENZIONE)) == ui::vbYes) {
        // The result is not looked at: with no highlight in the document at all, a Yes simply
        // leads nowhere. From the last highlight, Next fails, and a Yes jumps to the first.
        viewer_->gotoHighlight(restart, MarcaAnnotazioni);
    }
}

void CVistoroView::OnNextAnnotation()
{
    stepAnnotation(docview::Goto::Next, IDS_DALLA_PRIMA, docview::Goto::First);
}

void CVistoroView::OnPrevAnnotation()
{
    stepAnnotation(docview::Goto::Previous, IDS_DALL_ULTIMA, docview::Goto::Last);
}

void CVistoroView::ClearAnnotations()
{
    if (!doc_) {
        return;
    }
    // Runs at once when no marking is under way, otherwise when it ends. Highlights and list go
    // together, so the next addAnnotation() counts from 1 again.
    doc_->whenIdle([this] {
        viewer_->clearHighlights(MarcaAnnotazioni);
        // Tested again because this may run much later than the check above.
        if (doc_) {
            doc_->emptyAnnotations();
        }
    });
}

void CVistoroView::OnFileClose()
{
    if (doc_) {
        doc_->OnCloseDocument();
    }
}

void CVistoroView::SetCurrentDirToDocument()
{
    CVistoroApp *app = CVistoroApp::instance();
    if (!doc_ || !app || doc_->pathName().isEmpty()) {
        return;
    }
    // For "/archivio/2/a.pdf" the folder is "/archivio/2". A document without a path leaves the
    // earlier folder in place.
    app->setOpenFolder(QFileInfo(doc_->pathName()).absolutePath());
}

} // namespace vistoro
