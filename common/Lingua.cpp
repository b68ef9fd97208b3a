/*
 * Chooses the program's language and puts it in force. storedLanguage reads the saved setting and
 * turns to desktopLanguage when there is none; setLanguage takes the resulting number and passes
 * it on to the string table, Qt's own texts and the database layer's messages.
 */
#include "common/Lingua.h"

#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "common/VbNumbers.h"
#include "platform/db/Servers.h"
#include "platform/registry/Registry.h"
#include "platform/ui/QtLanguage.h"

namespace common
{

namespace
{

constexpr int kItaliano = 0;
constexpr int kInglese = 5000;

// The database layer's texts of a server archive, which it cannot take from the string table:
// its error number and the text's id.
constexpr struct {
    int numero;
    int testo;
} kTestiServer[] = {{db::err::ServerUnreachable, 728}, {db::err::CommitUnknown, 729},
                    {db::err::InsecureLogin, 731},     {db::err::ServerNotAccepted, 732},
                    {db::err::ServerNotProved, 768},   {db::err::NotPermitted, 209},
                    {db::err::SettingHeld, 222},       {db::err::ArchiveLost, 227}};

// Registered while static objects are initialised; the function handed over blanks the same texts
// that setLanguage fills in.
const bool registrato = StatoModuli::registra([] {
    for (const auto &t : kTestiServer)
        db::setErrorText(t.numero, QString());
});

} // namespace

int desktopLanguage()
{
    // The locale categories' own order: LC_ALL wins, then the category of messages, then LANG.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        // An empty variable counts as unset. The first one with a value decides alone: with LC_ALL
        // at en_US, an Italian LANG is not looked at.
        if (value.isEmpty())
            continue;
        // Cuts off encoding, modifier and country: it_IT.UTF-8 becomes it.
        const QString language = value.section(QLatin1Char('.'), 0, 0)
                                     .section(QLatin1Char('@'), 0, 0)
                                     .section(QLatin1Char('_'), 0, 0);
        return language.compare(QLatin1String("it"), Qt::CaseInsensitive) == 0 ? kItaliano
                                                                               : kInglese;
    }
    return kInglese;
}

int storedLanguage()
{
    const QString section = QStringLiteral("Opzioni"), key = QStringLiteral("Lingua");
    if (!registry::settingExists(section, key))
        return desktopLanguage();
    try {
        const int offset = vb::CLng(vb::Val(registry::getSetting(section, key, QString())));
        // A stored -1 also means English; other numbers pass through unchanged.
        return offset == -1 ? kInglese : offset;
    } catch (const vb::Overflow &) {
        return kInglese;
    }
}

void setLanguage(int offset)
{
    MainApi::BaseLingua = offset;
    // Any number but 0 gives Qt's English texts.
    ui::setQtLanguage(offset == kItaliano ? QStringLiteral("it") : QStringLiteral("en"));
    for (const auto &t : kTestiServer)
        db::setErrorText(t.numero, MainApi::Testo(t.testo));
}

} // namespace common
