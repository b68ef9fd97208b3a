// One document of the viewer: its file, its list of hit word numbers, its flag of the start-up
// handshake, and the members the bus calls (automation::DocumentTarget).
#pragma once

#include "platform/automation/DocumentServer.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace vistoro
{

class CChildFrame;
class CVistoroView;

class CVistoroDoc : public QObject, public automation::DocumentTarget
{
    Q_OBJECT

public:
    explicit CVistoroDoc(bool authorised, QObject *parent = nullptr);
    ~CVistoroDoc() override;

    void attach(CChildFrame *frame, CVistoroView *view);
    CChildFrame *frame() const;
    CVistoroView *view() const;

    QString pathName() const { return path_; }
    // The path (made full) and the caption's title.
    void setPath(const QString &path, const QString &title);
    QString title() const { return title_; }
    bool authorisedFlag() const { return authorised_; }
    const QList<qint32> &annotations() const { return annotations_; }
    void emptyAnnotations();

    // The check made by every checked member and every opening: the document's flag, for a call
    // of its creator; otherwise the refusal notice, and false once it has closed.
    bool IsAuthorised();
    // Opens a file in the view: the check, then the list emptied and the file handed to the view.
    bool OnOpenDocument(const QString &path);
    // Closes the document with its window; while hits are being marked, once the marking ends.
    void OnCloseDocument();
    // The marking of hits (Annotazioni.cpp).
    void ApplyAnnotations();

    // ---- automation::DocumentTarget
    QObject *targetObject() override { return this; }
    bool isBusy() const override { return marking_; }
    void whenIdle(std::function<void()> call) override;
    QString getFileName() override;
    void putFileName(const QString &name, const QString &title = QString()) override;
    std::array<qint32, 4> getPosition() override;
    bool putPosition(qint32 x, qint32 y, qint32 x1, qint32 y1) override;
    void showWindow() override;
    void clearAnnotations() override;
    void applyAnnotations() override { ApplyAnnotations(); }
    void moveWindow(qint32 x, qint32 y, qint32 cx, qint32 cy, bool repaint) override;
    qint32 addAnnotation(qint32 word) override;
    void release() override { OnCloseDocument(); }

    // ShowWindow without the check.
    void activate();

Q_SIGNALS:
    void changed();

private:
    void endMarking();

    QPointer<CChildFrame> frame_;
    QPointer<CVistoroView> view_;
    QString path_;
    QString title_;
    QList<qint32> annotations_;
    bool authorised_ = false;
    bool marking_ = false;
    bool closePending_ = false;
    bool closing_ = false;
    QList<std::function<void()>> waiting_;
};

} // namespace vistoro
