#include "platform/ui/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ui
{

namespace
{

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString language = QStringLiteral("en");
};

Installed &installed()
{
    static Installed i;
    return i;
}

} // namespace

bool setQtLanguage(const QString &language)
{
    Installed &i = installed();
    if (i.translator) {
        QCoreApplication::removeTranslator(i.translator.get());
        i.translator.reset();
    }
    const QLocale locale(language);
    i.language = locale.language() == QLocale::C ? QStringLiteral("en") : language;
    // What Qt writes from the locale speaks the language too: the file dialog's dates, sizes and
    // file types. The program's own dates and numbers keep the desktop's formats
    // (QLocale::system()).
    QLocale::setDefault(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return true;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t.get())) {
        qWarning("Qt has no translation of its texts into %s", qUtf8Printable(language));
        return false;
    }
    i.translator = std::move(t);
    return true;
}

QString qtLanguage()
{
    return installed().language;
}

} // namespace ui
