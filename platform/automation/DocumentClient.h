// The client side of the viewer's automation: velmora32 creates documents of the Vistoro program
// on the user's session bus and calls them by member name.
//
// The viewer owns the bus name "Vistoro.Document"; its factory object answers
// CreateDocument() with the object path of a new document. A document has the interface
// "Vistoro.Document" with the properties FileName (s) and Position ((iiii): x, y, x1, y1) and the
// methods ShowWindow, ClearAnnotations, ApplyAnnotations, MoveWindow and AddAnnotation(i) -> i.
// Every call gives up after 15 s.
#pragma once

#include <QString>

#include <memory>

namespace velmora::automation
{

inline const QString kViewerService = QStringLiteral("Vistoro.Document");
inline const QString kDocumentInterface = QStringLiteral("Vistoro.Document");
inline const QString kFactoryPath = QStringLiteral("/Vistoro");
inline const QString kFactoryMethod = QStringLiteral("CreateDocument");
inline constexpr int kCallTimeoutMs = 15000;

struct ViewerPosition {
    qint32 x = 0;
    qint32 y = 0;
    qint32 x1 = 0;
    qint32 y1 = 0;
};

class DocumentClient
{
public:
    // A new document of the viewer; nullptr, with the reason in *error, when no program owns the
    // bus name or the factory call fails.
    static std::unique_ptr<DocumentClient> create(QString *error = nullptr);

    QString objectPath() const { return path_; }
    // Each call is false (or -1) when the viewer did not answer or answered with an error.
    bool position(ViewerPosition &position);
    bool setPosition(const ViewerPosition &position);
    bool setFileName(const QString &fileName);
    bool showWindow();
    bool clearAnnotations();
    bool applyAnnotations();
    qint32 addAnnotation(qint32 word);
    QString lastError() const { return error_; }

private:
    explicit DocumentClient(QString path) : path_(std::move(path)) {}
    bool call(const QString &method, const QVariantList &arguments, QVariant *result = nullptr);
    bool setProperty(const QString &name, const QVariant &value);

    QString path_;
    QString error_;
};

} // namespace velmora::automation
