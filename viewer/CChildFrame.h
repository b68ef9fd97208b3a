// The child window of one document, holding its view; it offers the view's display menu to the
// main window's menu bar while it is active.
#pragma once

#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

class QMenu;

namespace vistoro
{

class CVistoroDoc;
class CVistoroView;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    CChildFrame(CVistoroDoc *doc, QWidget *parent = nullptr);
    CVistoroDoc *document() const { return doc_; }
    CVistoroView *view() const;
    QMenu *displayMenu() const { return displayMenu_; }
    QString displayCaption() const { return caption_; }

    // The view tells that the display menu of its document has changed.
    void OnDisplayMenuChanged();
    // Closes the window without asking the document again (the document is closing).
    void closeFrame();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<CVistoroDoc> doc_;
    QPointer<QMenu> displayMenu_;
    QString caption_;
    bool closing_ = false;
};

} // namespace vistoro
